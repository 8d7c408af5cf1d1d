// The requirement set a verification checks: each rule on files as libjpeg and libpng write them,
// with JFIF and EXIF segments spliced in, at and just past each limit.
#include "verify/PhotoRules.h"

#include "../imaging/decode/FixtureWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fixtures;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A baseline JPEG with no JFIF segment of libjpeg's, then the segments given.
Bytes JpegWith(const Bytes& segments, JpegKind kind = JpegKind::Baseline) {
    return InsertAfterSoi(WithoutSegments(MakeJpeg(16, 16, kind), 0xE0), segments);
}
Bytes Jfif(uint8_t units, uint16_t x, uint16_t y) { return JfifSegment(units, x, y); }
Bytes Exif(std::vector<TiffEntry> entries) {
    ExifLayout layout;
    layout.entries = std::move(entries);
    return JpegSegment(0xE1, ExifBody(layout));
}
Bytes ExifDpi(uint32_t numerator, uint32_t denominator = 1) {
    return Exif({RationalEntry(0x11A, numerator, denominator), RationalEntry(0x11B, numerator, denominator),
                 ShortEntry(0x128, 2)});
}
Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
// A real JPEG made exactly `size` bytes long by bytes after its end, which readers ignore.
Bytes JpegOfSize(size_t size) {
    Bytes jpeg = MakeJpeg(16, 16, JpegKind::Baseline);
    jpeg.resize(size, 0);
    return jpeg;
}
Bytes Png() {
    PngLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.samples.assign(12, 200);
    return MakePng(layout);
}
Bytes Bmp() {
    BmpLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.pixels = PadRows({{1, 2, 3}});
    return MakeBmp(layout);
}
Bytes WithFrameMarker(Bytes jpeg, uint8_t marker) {
    jpeg[JpegSegmentAt(jpeg, 0xC0) + 1] = marker;
    return jpeg;
}

PhotoRules JpegOnly() {
    PhotoRules r;
    r.jpegOnly = true;
    return r;
}
PhotoRules BaselineRgb() {
    PhotoRules r;
    r.baselineRgbOnly = true;
    return r;
}
PhotoRules Kilobytes(int64_t least, int64_t most) {
    PhotoRules r;
    r.minKb = least;
    r.maxKb = most;
    return r;
}
PhotoRules Size(int minW, int maxW, int minH, int maxH) {
    PhotoRules r;
    r.minWidth = minW;
    r.maxWidth = maxW;
    r.minHeight = minH;
    r.maxHeight = maxH;
    return r;
}
PhotoRules Dpi(int dpi) {
    PhotoRules r;
    r.dpi = dpi;
    return r;
}
PhotoRules Upright() {
    PhotoRules r;
    r.uprightOnly = true;
    return r;
}

struct Case {
    const char* what;
    PhotoRules rules;
    Bytes file;
    int width, height;  // as measured
    const char* broken;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.rules.Any());
        EXPECT_EQ(FirstBrokenRule(c.rules, PhotoFactsOf(Text(c.file), c.width, c.height)), c.broken);
    }
}

TEST(PhotoRules, FormatByTheBytesWhateverTheName) {
    Check({
        {"a baseline JPEG", JpegOnly(), MakeJpeg(8, 8, JpegKind::Baseline), 8, 8, ""},
        {"a progressive JPEG is a JPEG", JpegOnly(), MakeJpeg(8, 8, JpegKind::Progressive), 8, 8, ""},
        {"a PNG named .jpg", JpegOnly(), Png(), 2, 2, "非JPEG格式：PNG"},
        {"a BMP named .jpg", JpegOnly(), Bmp(), 1, 1, "非JPEG格式：BMP"},
        {"text named .jpg", JpegOnly(), Bytes(40, 'a'), 0, 0, "非JPEG格式：未知"},
        {"SOI and no frame", JpegOnly(), Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0}, 0, 0, "JPEG文件头不完整"},
    });
}

TEST(PhotoRules, BaselineFramesInGreyOrRgbOnly) {
    Check({
        {"baseline YCbCr", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Baseline), 8, 8, ""},
        {"baseline grey", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Grey), 8, 8, ""},
        {"progressive named .jpg", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Progressive), 8, 8, "渐进式JPEG"},
        {"CMYK named .jpg", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Cmyk), 8, 8, "CMYK颜色"},
        {"YCCK", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Ycck), 8, 8, "YCCK颜色"},
        {"arithmetic", BaselineRgb(), MakeJpeg(8, 8, JpegKind::Arithmetic), 8, 8, "算术编码JPEG"},
        {"progressive before CMYK", BaselineRgb(), WithFrameMarker(MakeJpeg(8, 8, JpegKind::Cmyk), 0xC2), 8, 8,
         "渐进式JPEG"},
        {"extended (SOF1)", BaselineRgb(), WithFrameMarker(MakeJpeg(8, 8, JpegKind::Baseline), 0xC1), 8, 8,
         "非基线JPEG"},
        {"lossless (SOF3)", BaselineRgb(), WithFrameMarker(MakeJpeg(8, 8, JpegKind::Baseline), 0xC3), 8, 8,
         "无损JPEG"},
        {"hierarchical (SOF5)", BaselineRgb(), WithFrameMarker(MakeJpeg(8, 8, JpegKind::Baseline), 0xC5), 8, 8,
         "分层JPEG"},
        {"a PNG is the format rule's business", BaselineRgb(), Png(), 2, 2, ""},
    });
}

TEST(PhotoRules, KilobytesAtAndOneByteBeyondEachLimit) {
    Check({
        {"20 KB exactly under 20", Kilobytes(14, 20), JpegOfSize(20 * 1024), 16, 16, ""},
        {"a byte over 20 KB", Kilobytes(14, 20), JpegOfSize(20 * 1024 + 1), 16, 16, "文件过大：21 KB > 20 KB"},
        {"14 KB exactly over 14", Kilobytes(14, 20), JpegOfSize(14 * 1024), 16, 16, ""},
        {"a byte under 14 KB", Kilobytes(14, 20), JpegOfSize(14 * 1024 - 1), 16, 16, "文件过小：13 KB < 14 KB"},
        {"51201 bytes under 50 KB", Kilobytes(0, 50), JpegOfSize(51201), 16, 16, "文件过大：51 KB > 50 KB"},
        {"63 KB under 50 KB", Kilobytes(0, 50), JpegOfSize(63 * 1024), 16, 16, "文件过大：63 KB > 50 KB"},
        {"9 KB over a 14 KB minimum", Kilobytes(14, 0), JpegOfSize(9 * 1024 + 1000), 16, 16,
         "文件过小：9 KB < 14 KB"},
        {"no maximum", Kilobytes(14, 0), JpegOfSize(5 << 20), 16, 16, ""},
    });
}

TEST(PhotoRules, WidthAndHeightExactOrWithinLimits) {
    Check({
        {"exact", Size(358, 358, 441, 441), MakeJpeg(8, 8, JpegKind::Baseline), 358, 441, ""},
        {"a pixel wider", Size(358, 358, 441, 441), MakeJpeg(8, 8, JpegKind::Baseline), 359, 441,
         "尺寸不符：359×441，应为 358×441"},
        {"a pixel lower", Size(358, 358, 441, 441), MakeJpeg(8, 8, JpegKind::Baseline), 358, 440,
         "尺寸不符：358×440，应为 358×441"},
        {"turned", Size(358, 358, 441, 441), MakeJpeg(8, 8, JpegKind::Baseline), 441, 358,
         "尺寸不符：441×358，应为 358×441"},
        {"at the least", Size(295, 0, 413, 0), MakeJpeg(8, 8, JpegKind::Baseline), 295, 413, ""},
        {"far above the least", Size(295, 0, 413, 0), MakeJpeg(8, 8, JpegKind::Baseline), 3000, 4000, ""},
        {"a pixel narrower than the least", Size(295, 0, 413, 0), MakeJpeg(8, 8, JpegKind::Baseline), 294, 413,
         "尺寸不符：294×413，应不小于 295×413"},
        {"at the most", Size(0, 500, 0, 500), MakeJpeg(8, 8, JpegKind::Baseline), 500, 500, ""},
        {"a pixel over the most", Size(0, 500, 0, 500), MakeJpeg(8, 8, JpegKind::Baseline), 500, 501,
         "尺寸不符：500×501，应不大于 500×500"},
        {"a width and a range of heights", Size(150, 150, 200, 400), MakeJpeg(8, 8, JpegKind::Baseline), 150, 401,
         "尺寸不符：150×401，应为 150×200~400"},
        {"not measured", Size(150, 150, 200, 200), Bytes(40, 'a'), 0, 0, "尺寸不符：0×0，应为 150×200"},
    });
}

TEST(PhotoRules, TheDpiAViewerReadsAndSourcesThatDisagree) {
    Check({
        {"JFIF 300", Dpi(300), JpegWith(Jfif(1, 300, 300)), 16, 16, ""},
        {"JFIF 72", Dpi(300), JpegWith(Jfif(1, 72, 72)), 16, 16, "DPI 72 ≠ 300"},
        {"JFIF 118 per cm is 299.7", Dpi(300), JpegWith(Jfif(2, 118, 118)), 16, 16, ""},
        {"JFIF 300 across, 72 down", Dpi(300), JpegWith(Jfif(1, 300, 72)), 16, 16, "DPI 300×72 ≠ 300"},
        {"EXIF 300 where JFIF has no unit", Dpi(300), JpegWith(Concat(Jfif(0, 1, 1), ExifDpi(300))), 16, 16, ""},
        {"EXIF 299.5 is half a dot off", Dpi(300), JpegWith(ExifDpi(599, 2)), 16, 16, "DPI 299.5 ≠ 300"},
        {"EXIF 299.75 is within", Dpi(300), JpegWith(ExifDpi(1199, 4)), 16, 16, ""},
        {"JFIF and EXIF both 300", Dpi(300), JpegWith(Concat(Jfif(1, 300, 300), ExifDpi(300))), 16, 16, ""},
        {"JFIF 72, EXIF 300", Dpi(300), JpegWith(Concat(Jfif(1, 72, 72), ExifDpi(300))), 16, 16,
         "DPI不一致：JFIF 72，EXIF 300"},
        {"JFIF 300, EXIF 72: a reader of EXIF sees 72", Dpi(300), JpegWith(Concat(Jfif(1, 300, 300), ExifDpi(72))), 16,
         16, "DPI不一致：JFIF 300，EXIF 72"},
        {"no DPI at all", Dpi(300), MakeJpeg(16, 16, JpegKind::Baseline), 16, 16, "缺少DPI，应为 300"},
        {"a PNG", Dpi(300), Png(), 2, 2, "无法读取DPI：PNG"},
    });
}

TEST(PhotoRules, UprightOnlyWithoutAnOrientationTag) {
    Check({
        {"no EXIF", Upright(), MakeJpeg(16, 16, JpegKind::Baseline), 16, 16, ""},
        {"orientation 1", Upright(), JpegWith(Exif({ShortEntry(0x112, 1)})), 16, 16, ""},
        {"orientation 6", Upright(), JpegWith(Exif({ShortEntry(0x112, 6)})), 16, 16, "需旋转：方向标记 6"},
        {"orientation 3", Upright(), JpegWith(Exif({ShortEntry(0x112, 3)})), 16, 16, "需旋转：方向标记 3"},
        {"out of range reads as 1", Upright(), JpegWith(Exif({ShortEntry(0x112, 9)})), 16, 16, ""},
    });
}

TEST(PhotoRules, TheFirstBrokenRuleInTheOrderChecked) {
    PhotoRules all = RulesFromPreset(*imaging::FindPhotoPreset("二代身份证"));
    const Bytes bigPng = Concat(Png(), Bytes(30 * 1024, 0));
    const Bytes turned72 = Concat(JpegWith(Concat(Jfif(1, 72, 72), Exif({ShortEntry(0x112, 6)}))), Bytes(15 * 1024, 0));
    const Bytes turned350 = Concat(JpegWith(Concat(Jfif(1, 350, 350), Exif({ShortEntry(0x112, 6)}))), Bytes(15 * 1024, 0));
    Check({
        {"format before size", all, bigPng, 358, 441, "非JPEG格式：PNG"},
        {"kilobytes before size", all, MakeJpeg(8, 8, JpegKind::Baseline), 640, 480, "文件过小：0 KB < 14 KB"},
        {"size before DPI", all, turned72, 640, 480, "尺寸不符：640×480，应为 358×441"},
        {"DPI before orientation", all, turned72, 358, 441, "DPI 72 ≠ 350"},
        {"orientation last", all, turned350, 358, 441, "需旋转：方向标记 6"},
    });
}

TEST(PhotoRules, NoRuleSetIsNeverBroken) {
    const PhotoRules none;
    EXPECT_FALSE(none.Any());
    const Bytes files[] = {Png(), Bytes(10, 'x'), MakeJpeg(8, 8, JpegKind::Cmyk), MakeJpeg(8, 8, JpegKind::Progressive),
                           JpegWith(Concat(Jfif(1, 72, 72), Concat(ExifDpi(300), Exif({ShortEntry(0x112, 6)})))),
                           JpegOfSize(9 << 20), Bytes()};
    for (const Bytes& file : files) EXPECT_EQ(FirstBrokenRule(none, PhotoFactsOf(Text(file), 1, 99999)), "");
}

TEST(PhotoRules, PresetsGiveTheirRules) {
    const imaging::PhotoPreset* id = imaging::FindPhotoPreset("二代身份证");
    const imaging::PhotoPreset* exam = imaging::FindPhotoPreset("公务员考试（一寸）");
    const imaging::PhotoPreset* own = imaging::FindPhotoPreset("自定义");
    ASSERT_TRUE(id && exam && own);
    EXPECT_EQ(imaging::FindPhotoPreset("二代身份"), nullptr);

    const PhotoRules idRules = RulesFromPreset(*id);
    EXPECT_TRUE(idRules.jpegOnly && idRules.baselineRgbOnly && idRules.uprightOnly);
    EXPECT_EQ(idRules.minKb, 14);
    EXPECT_EQ(idRules.maxKb, 20);
    EXPECT_EQ(idRules.dpi, 350);
    EXPECT_EQ(FirstBrokenRule(idRules, PhotoFactsOf(Text(Concat(JpegWith(Jfif(1, 350, 350)), Bytes(15 * 1024, 0))),
                                                    358, 441)),
              "");

    // At least 295 x 413: a larger photo passes, a smaller one is named.
    const PhotoRules examRules = RulesFromPreset(*exam);
    EXPECT_EQ(examRules.minWidth, 295);
    EXPECT_EQ(examRules.maxWidth, 0);
    EXPECT_EQ(examRules.minHeight, 413);
    EXPECT_EQ(examRules.maxHeight, 0);

    EXPECT_FALSE(RulesFromPreset(*own).Any());
    EXPECT_EQ(own->FrameAspect(), 0);
}

// Each face target, turned back into the finder's box in the frame (square; eyes 0.31 and the top
// of the hair -0.42 of its height from its top, the face 0.88 of its width), keeps what its page
// says: the box lies inside the frame, and the ID photo's figures hold.
TEST(PhotoPresets, FaceTargetsKeepTheirPagesFigures) {
    for (const imaging::PhotoPreset& preset : imaging::PhotoPresets()) {
        SCOPED_TRACE(preset.name);
        if (preset.width == 0) continue;
        const double box = preset.face.width * preset.width;
        const double top = preset.face.centreY * preset.height - box / 2;
        EXPECT_GT(top, 0);
        EXPECT_LT(top + box, preset.height);
        EXPECT_LT(box, preset.width);
        EXPECT_NEAR(preset.FrameAspect(), double(preset.width) / preset.height, 1e-12);
    }
    const imaging::PhotoPreset& id = *imaging::FindPhotoPreset("二代身份证");
    const double box = id.face.width * 358, top = id.face.centreY * 441 - box / 2;
    EXPECT_NEAR(0.88 * box, 207, 14) << "the face's width";
    const double hair = top - 0.42 * box;
    EXPECT_GE(hair, 7);
    EXPECT_LE(hair, 21);
    EXPECT_GE(441 - (top + 0.31 * box), 207) << "the eyes above the bottom edge";

    // The CET rule: a tenth blank above the head, the head 7/10 of the height down to the chin.
    const imaging::PhotoPreset& cet = *imaging::FindPhotoPreset("英语四六级");
    const double cetBox = cet.face.width * 144, cetTop = cet.face.centreY * 192 - cetBox / 2;
    EXPECT_NEAR(cetTop - 0.42 * cetBox, 19.2, 0.5);
    EXPECT_NEAR(cetTop + 1.04 * cetBox, 19.2 + 134.4, 0.5);
}

}  // namespace
