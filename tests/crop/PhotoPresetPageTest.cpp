// The photo preset 组合框_照片规格 and the window of kilobytes in 编辑框_大小限制, through the real
// window: the frame the view draws, the crop of what it shows at the preset's size and file, the
// batch resize at the preset's size, the field's refusals, and "不限" as the page was.
#include "CropViewFixture.h"
#include "TestJpeg.h"
#include "../support/JpegChecks.h"
#include "../support/OrientedJpeg.h"

#include "common/FileBytes.h"
#include "common/TimeText.h"
#include "crop/CropPage.h"
#include "imaging/encode/JpegEncoder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using croptest::CropViewTest;
using croptest::Pump;
using croptest::TempFolder;

// The scene both test photos show upright: squares of four colours 96 pixels wide over gradients,
// under a little grain, 1200 x 1600. The squares' edges show a frame shifted or stretched.
constexpr uint32_t kSceneWidth = 1200, kSceneHeight = 1600;

void SceneAt(uint32_t x, uint32_t y, uint8_t* rgb) {
    static const uint8_t kColours[4][3] = {{200, 60, 50}, {60, 160, 70}, {50, 80, 190}, {230, 210, 90}};
    const uint8_t* c = kColours[(x / 96 + 2 * (y / 96)) % 4];
    const int grain = static_cast<int>(((x * 7919u + y * 104729u) * 2654435761u) >> 29) - 4;
    for (int i = 0; i < 3; ++i) {
        const int v = c[i] * 3 / 4 + static_cast<int>((i == 0 ? x : y) * 60 / kSceneHeight) + grain;
        rgb[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
}

// The scene stored as it stands (no EXIF), or stored turned with orientation 6 in its EXIF block
// (row 0 at the right, column 0 at the top), as a phone held upright stores it.
std::string ScenePhoto(int orientation) {
    const bool turned = orientation == 6;
    const uint32_t width = turned ? kSceneHeight : kSceneWidth, height = turned ? kSceneWidth : kSceneHeight;
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < kSceneHeight; ++y) {
        for (uint32_t x = 0; x < kSceneWidth; ++x) {
            const uint32_t column = turned ? y : x, row = turned ? kSceneWidth - 1 - x : y;
            SceneAt(x, y, &rgb[(size_t{row} * width + column) * 3]);
        }
    }
    const fixtures::Bytes plain = orientedjpeg::EncodeRgb(width, height, rgb);
    if (!turned) return std::string(plain.begin(), plain.end());
    fixtures::ExifLayout exif;
    exif.entries = {fixtures::ShortEntry(0x0112, 6)};
    const fixtures::Bytes tagged = fixtures::InsertAfterSoi(fixtures::WithoutSegments(plain, 0xE0),
                                                            fixtures::JpegSegment(0xE1, fixtures::ExifBody(exif)));
    return std::string(tagged.begin(), tagged.end());
}

// A rendered picture brought to another size by sampling between pixel centres: the test's own
// scaling, to compare a preset's file with what its frame showed.
testsupport::RgbPixels Scaled(const croptest::Rendered& shown, uint32_t width, uint32_t height) {
    testsupport::RgbPixels out;
    out.width = width;
    out.height = height;
    auto channel = [&shown](int x, int y, int shift) {
        x = std::clamp(x, 0, shown.width - 1);
        y = std::clamp(y, 0, shown.height - 1);
        return static_cast<double>((shown.At(x, y) >> shift) & 0xFF);
    };
    for (uint32_t y = 0; y < height; ++y) {
        const double sy = (y + 0.5) * shown.height / height - 0.5;
        const int y0 = static_cast<int>(std::floor(sy));
        const double fy = sy - y0;
        for (uint32_t x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * shown.width / width - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double fx = sx - x0;
            for (int shift : {16, 8, 0}) {
                const double top = channel(x0, y0, shift) * (1 - fx) + channel(x0 + 1, y0, shift) * fx;
                const double bottom = channel(x0, y0 + 1, shift) * (1 - fx) + channel(x0 + 1, y0 + 1, shift) * fx;
                out.rgb.push_back(static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy)));
            }
        }
    }
    return out;
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class PhotoPresetTest : public CropViewTest {
protected:
    HWND Combo() const { return C(组合框_照片规格); }
    // The preset chosen as the keyboard chooses on the closed list: each arrow key moves one item
    // and the list tells the page.
    void ChoosePreset(const std::string& name) {
        const int wanted =
            static_cast<int>(SendMessageA(Combo(), CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(name.c_str())));
        ASSERT_GE(wanted, 0) << name;
        SetFocus(Combo());
        for (int guard = 0; guard < 10; ++guard) {
            const int now = static_cast<int>(SendMessageA(Combo(), CB_GETCURSEL, 0, 0));
            if (now == wanted) break;
            SendMessageA(Combo(), WM_KEYDOWN, now < wanted ? VK_DOWN : VK_UP, 0);
            SendMessageA(Combo(), WM_KEYUP, now < wanted ? VK_DOWN : VK_UP, 0);
            Pump();
        }
        ASSERT_EQ(SendMessageA(Combo(), CB_GETCURSEL, 0, 0), wanted);
    }
    void SetStorage(const std::string& folder) { SetWindowTextA(C(编辑框_裁剪图片存放路径), folder.c_str()); }
    void TypeLimit(const std::string& text) {
        SetWindowTextA(C(编辑框_大小限制), text.c_str());
        Pump();
    }
    void Save() {
        messages.clear();
        Click(按钮_裁剪图片);
    }
    std::string Said() const { return messages.empty() ? std::string() : messages.back().text; }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const int count = static_cast<int>(SendMessageA(C(列表框_日志), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::string line(static_cast<size_t>(SendMessageA(C(列表框_日志), LB_GETTEXTLEN, i, 0)), '\0');
            SendMessageA(C(列表框_日志), LB_GETTEXT, i, reinterpret_cast<LPARAM>(&line[0]));
            lines.push_back(line.substr(std::min(line.size(), FormatNow().size())));
        }
        return lines;
    }
    // The view's pixels inside its frame.
    croptest::Rendered FrameShown() const {
        const RECT frame = View().Frame().value_or(RECT{0, 0, 316, 372});
        return croptest::ReadRendered(View().RenderRegion(frame.left, frame.top, frame.right - frame.left,
                                                          frame.bottom - frame.top, View().BackgroundColor()));
    }
    TempFolder storage{"preset-crops"};
};

std::string Describe(const std::optional<RECT>& frame) {
    if (!frame) return "none";
    return std::to_string(frame->left) + "," + std::to_string(frame->top) + "-" + std::to_string(frame->right) +
           "," + std::to_string(frame->bottom);
}

// Each choice draws its frame, the largest of its aspect centred in the 316 x 372 view; "不限" and
// "自定义" draw none. Under a sized preset the size limit can be typed whatever the format, and the
// DPI only when the preset has none.
TEST_F(PhotoPresetTest, EachChoiceFramesTheViewAndOpensTheFieldsThatApply) {
    struct Case {
        const char* name;
        const char* frame;
        bool limitOpen, dpiOpen;  // with BMP chosen
    };
    const Case cases[] = {
        {"二代身份证", "7,0-309,372", true, false},
        {"公务员考试（一寸）", "25,0-291,372", true, false},
        {"教师资格考试", "18,0-297,372", true, true},
        {"英语四六级", "18,0-297,372", true, true},
        {"自定义", "none", false, false},
        {"不限", "none", false, false},
    };
    EXPECT_EQ(Describe(View().Frame()), "none") << "at the start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoosePreset(c.name);
        EXPECT_EQ(Describe(View().Frame()), c.frame);
        EXPECT_EQ(IsWindowEnabled(C(编辑框_大小限制)) != FALSE, c.limitOpen);
        EXPECT_EQ(IsWindowEnabled(C(编辑框_DPI)) != FALSE, c.dpiOpen);
    }
    // The frame is drawn: veiled outside, its edge red, the picture untouched inside.
    ChoosePreset("二代身份证");
    UpdateWindow(ViewWindow());
    HDC dc = GetDC(ViewWindow());
    const COLORREF outside = GetPixel(dc, 3, 200), edge = GetPixel(dc, 7, 200), inside = GetPixel(dc, 150, 200);
    ReleaseDC(ViewWindow(), dc);
    EXPECT_EQ(edge, RGB(255, 0, 0));
    EXPECT_NE(outside, inside);
    EXPECT_EQ(croptest::Px(inside), FrameShown().At(150 - 7, 200)) << "inside, what the sprites render";
}

// "裁剪图片" under the identity card's preset: what the frame shows, at 358 x 441, as a JPEG at 350
// DPI within 14 to 20 KB, whatever the BMP/JPEG choice says; for an upright photo and for one
// stored turned with its EXIF orientation alike.
TEST_F(PhotoPresetTest, TheCardPresetSavesWhatItsFrameShowsAt358By441Within14To20Kb) {
    ChoosePreset("二代身份证");
    SetStorage(storage.Path());
    std::vector<testsupport::RgbPixels> saves;
    for (int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const std::string name = "scene" + std::to_string(orientation);
        ClickNewRow(PictureFile(name + ".jpg", ScenePhoto(orientation)));
        Click(超级按钮_放大);  // 300 thousandths: 360 x 480, over the whole frame
        const croptest::Rendered shown = FrameShown();
        ASSERT_EQ(shown.width, 302);
        ASSERT_EQ(shown.height, 372);
        Save();
        const std::string target = storage.Path() + "\\" + name + ".jpg";
        EXPECT_EQ(Said(), "保存成功");
        EXPECT_EQ(LogLines(), std::vector<std::string>{" 修改图片成功"});
        const std::string saved = ReadWholeFile(target);
        ASSERT_GE(saved.size(), 2u);
        EXPECT_EQ(saved.substr(0, 2), "\xFF\xD8") << "a JPEG, though BMP is chosen";
        EXPECT_GE(saved.size(), 14u * 1024);
        EXPECT_LE(saved.size(), 20u * 1024);
        EXPECT_EQ(imaging::JfifDpi(saved), 350);
        const testsupport::RgbPixels read = testsupport::ReadWithLibjpeg(saved);
        ASSERT_EQ(read.width, 358u);
        ASSERT_EQ(read.height, 441u);
        const double psnr = testsupport::Psnr(read, Scaled(shown, 358, 441));
        std::printf("orientation %d: %zu bytes, PSNR %.1f dB against the frame scaled\n", orientation, saved.size(),
                    psnr);
        EXPECT_GE(psnr, 30.0);
        saves.push_back(read);
    }
    const double alike = testsupport::Psnr(saves[0], saves[1]);
    std::printf("upright and turned saves: PSNR %.1f dB\n", alike);
    EXPECT_GE(alike, 35.0) << "the turned photo shows upright as the other";
}

// A file that cannot reach the preset's window writes nothing and says why; a window typed into
// 编辑框_大小限制 wins over the preset's.
TEST_F(PhotoPresetTest, TheCardsWindowFailsWithItsReasonAndATypedWindowWins) {
    ChoosePreset("二代身份证");
    SetStorage(storage.Path());
    ClickNewRow(PictureFile("flat.jpg", croptest::FlatJpeg(600, 800, RGB(40, 90, 160))));
    Save();
    const std::string flat = storage.Path() + "\\flat.jpg";
    EXPECT_EQ(Said(), "保存失败：" + flat + "，最高质量仍低于 14 KB");
    EXPECT_EQ(LogLines(), std::vector<std::string>{" 保存图片失败：最高质量仍低于 14 KB"});
    EXPECT_FALSE(IsFile(flat));

    ClickNewRow(PictureFile("scene.jpg", ScenePhoto(1)));
    Click(超级按钮_放大);
    TypeLimit("8-12");
    Save();
    EXPECT_EQ(Said(), "保存成功");
    const std::string saved = ReadWholeFile(storage.Path() + "\\scene.jpg");
    std::printf("typed 8-12 KB: %zu bytes\n", saved.size());
    EXPECT_GE(saved.size(), 8u * 1024);
    EXPECT_LE(saved.size(), 12u * 1024);
    EXPECT_EQ(imaging::JfifDpi(saved), 350) << "the preset's DPI stays";
}

// The field's texts through the window: each window that reads is kept by the JPEG, each refused
// one says why and writes nothing; with BMP chosen and no preset the field is not read at all.
TEST_F(PhotoPresetTest, TheSizeFieldTakesAWindowAndRefusesWhatDoesNotRead) {
    SetStorage(storage.Path());
    ClickNewRow(PictureFile("scene.jpg", ScenePhoto(1)));
    const std::string target = storage.Path() + "\\scene.jpg";
    struct Case {
        const char* text;
        const char* refusal;  // nullptr: saved
        size_t minBytes, maxBytes;
    };
    const Case cases[] = {
        {"14-40", nullptr, 14 * 1024, 40 * 1024},
        {"-20", nullptr, 0, 20 * 1024},
        {"20", nullptr, 0, 20 * 1024},
        {"40-", nullptr, 40 * 1024, SIZE_MAX},
        {"\xA3\xB1\xA3\xB4\xA3\xAD\xA3\xB4\xA3\xB0", nullptr, 14 * 1024, 40 * 1024},  // full-width 14-40
        {"40-14", "大小限制的最小值大于最大值", 0, 0},
        {"14-40-60", "大小限制应为一个数或“最小-最大”，如 14-40", 0, 0},
        {"-", "大小限制应为一个数或“最小-最大”，如 14-40", 0, 0},
        {"12abc", "大小限制应为一个数或“最小-最大”，如 14-40", 0, 0},
    };
    Click(单选框_JPEG格式);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DeleteFileA(target.c_str());
        TypeLimit(c.text);
        Save();
        if (c.refusal != nullptr) {
            EXPECT_EQ(Said(), c.refusal);
            EXPECT_EQ(messages.size(), 1u);
            EXPECT_FALSE(IsFile(target));
            EXPECT_TRUE(LogLines().empty());
            continue;
        }
        EXPECT_EQ(Said(), "保存成功");
        const size_t size = ReadWholeFile(target).size();
        EXPECT_GE(size, c.minBytes);
        EXPECT_LE(size, c.maxBytes);
    }
    Click(单选框_BMP格式);
    TypeLimit("40-14");
    Save();
    EXPECT_EQ(Said(), "保存成功") << "BMP: the field is not read";
}

// "修改分辨率" under the card's preset writes 358 x 441 JPEG files at 350 DPI within its window
// whatever 宽度, 高度 and the format say, or fails the row with the window's reason; a refused field
// starts no run; "不限" resizes to 宽度 x 高度 as a BMP file image again.
TEST_F(PhotoPresetTest, TheBatchResizeTakesThePresetsSizeAndFile) {
    TempFolder source("preset-resize"), output("preset-resize-out");
    const std::string scene = source.File("scene.jpg", ScenePhoto(6));
    const std::string flat = source.File("flat.jpg", croptest::FlatJpeg(600, 800, RGB(40, 90, 160)));
    window->Crop().AppendSourceRow(scene, "scene.jpg", "");
    window->Crop().AppendSourceRow(flat, "flat.jpg", "");
    SetWindowTextA(C(编辑框_修改存储路径), output.Path().c_str());
    ChoosePreset("二代身份证");
    auto resize = [this] {
        messages.clear();
        Click(按钮_清除标识);
        Click(按钮_批量修改分辨率);
    };

    TypeLimit("20-14");
    resize();
    EXPECT_EQ(Said(), "大小限制的最小值大于最大值");
    EXPECT_TRUE(testsupport::EnumeratedFiles(output.Path()).empty());
    EXPECT_EQ(Column(SourceImageRow::状态), (std::vector<std::string>{"", ""})) << "no run";

    TypeLimit("");
    resize();
    EXPECT_EQ(Column(SourceImageRow::状态), (std::vector<std::string>{"修改成功", "修改失败"}));
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), " 修改失败：flat.jpg（最高质量仍低于 14 KB）"), log.end());
    const std::string saved = ReadWholeFile(output.Path() + "\\scene.jpg.jpg");
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xD8");
    EXPECT_GE(saved.size(), 14u * 1024);
    EXPECT_LE(saved.size(), 20u * 1024);
    EXPECT_EQ(imaging::JfifDpi(saved), 350);
    const testsupport::RgbPixels read = testsupport::ReadWithLibjpeg(saved);
    EXPECT_EQ(read.width, 358u);
    EXPECT_EQ(read.height, 441u);
    EXPECT_FALSE(IsFile(output.Path() + "\\flat.jpg.jpg"));

    ChoosePreset("不限");
    DeleteFileA((output.Path() + "\\scene.jpg.jpg").c_str());
    resize();
    EXPECT_EQ(Column(SourceImageRow::状态), (std::vector<std::string>{"修改成功", "修改成功"}));
    const std::string bmp = ReadWholeFile(output.Path() + "\\scene.jpg.jpg");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(croptest::Le32(bmp, 18), 304u);
    EXPECT_EQ(croptest::Le32(bmp, 22), 365u);
}

// Back on "不限" the crop is the whole view's BMP file image again, as before any preset.
TEST_F(PhotoPresetTest, BackOnNoPresetTheCropIsTheWholeViewAsBefore) {
    SetStorage(storage.Path());
    ClickNewRow(PictureFile("scene.jpg", ScenePhoto(1)));
    ChoosePreset("二代身份证");
    ChoosePreset("不限");
    Save();
    EXPECT_EQ(Said(), "保存成功");
    EXPECT_TRUE(ReadWholeFile(storage.Path() + "\\scene.jpg") ==
                View().RenderRegion(0, 0, 316, 372, View().BackgroundColor()));
}

}  // namespace
