// Decoding a picture no larger than it is needed: a JPEG shrinks by the library's DCT scaling to
// the least eighth that holds the asked size, its pixels close to the full decode shrunk by area
// averaging; damaged files fail as the full decode fails, other formats decode whole.
#include "FixtureWriters.h"

#include "imaging/decode/ResampleArea.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace fixtures;
using imaging::DecodeStatus;

imaging::DecodedPicture AtLeast(const Bytes& file, uint32_t minWidth, uint32_t minHeight,
                                const imaging::DecodeLimits& limits = {}) {
    return imaging::DecodeAtLeast(file.data(), file.size(), minWidth, minHeight, limits);
}

// N/8 of 203 x 157, each side rounded up: 1 26x20, 2 51x40, 3 77x59, 4 102x79, 5 127x99,
// 6 153x118, 7 178x138, 8 203x157.
TEST(ScaledDecode, AJpegShrinksToTheLeastEighthWhoseSidesHoldTheMinimums) {
    const Bytes jpeg = MakeJpeg(203, 157, JpegKind::Baseline, 90);
    struct Case {
        uint32_t minWidth, minHeight;
        uint32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 203, 157},       {1, 1, 26, 20},       {26, 20, 26, 20},     {27, 1, 51, 40},
        {1, 21, 51, 40},        {0, 40, 51, 40},      {60, 59, 77, 59},     {100, 60, 102, 79},
        {102, 79, 102, 79},     {103, 79, 127, 99},   {150, 118, 153, 118}, {1, 119, 178, 138},
        {179, 1, 203, 157},     {203, 157, 203, 157}, {5000, 9, 203, 157},
    };
    const imaging::DecodedPicture whole = imaging::DecodePicture(jpeg.data(), jpeg.size());
    ASSERT_EQ(whole.status, DecodeStatus::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at least " << c.minWidth << "x" << c.minHeight);
        const imaging::DecodedPicture scaled = AtLeast(jpeg, c.minWidth, c.minHeight);
        ASSERT_EQ(scaled.status, DecodeStatus::Ok);
        EXPECT_EQ(scaled.format, imaging::PictureFormat::Jpeg);
        EXPECT_EQ(scaled.width, c.width);
        EXPECT_EQ(scaled.height, c.height);
        EXPECT_EQ(scaled.bgra.size(), size_t{c.width} * c.height * 4);
        if (c.width == 203) {
            EXPECT_TRUE(scaled.bgra == whole.bgra) << "at full size, the full decode";
        }
    }
}

// The mean and largest difference of two pictures of one size, over blue, green and red.
struct Difference {
    double mean = 0;
    int largest = 0;
};
Difference Compare(const imaging::DecodedPicture& a, const imaging::DecodedPicture& b) {
    Difference d;
    if (a.bgra.size() != b.bgra.size() || a.bgra.empty()) return {255, 255};
    uint64_t sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i) {
        if (i % 4 == 3) continue;
        const int delta = std::abs(a.bgra[i] - b.bgra[i]);
        sum += static_cast<uint64_t>(delta);
        d.largest = std::max(d.largest, delta);
        ++count;
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(count);
    return d;
}

TEST(ScaledDecode, EveryKindAndScaleIsCloseToTheFullDecodeShrunk) {
    const JpegKind kinds[] = {JpegKind::Baseline,   JpegKind::Progressive, JpegKind::Arithmetic,
                              JpegKind::Grey,       JpegKind::Cmyk,        JpegKind::Ycck,
                              JpegKind::Sampling444, JpegKind::Sampling422, JpegKind::Restarts};
    for (JpegKind kind : kinds) {
        const Bytes jpeg = MakeJpeg(240, 176, kind, 95);
        const imaging::DecodedPicture whole = imaging::DecodePicture(jpeg.data(), jpeg.size());
        ASSERT_EQ(whole.status, DecodeStatus::Ok);
        for (uint32_t eighths = 1; eighths <= 8; ++eighths) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", " << eighths << "/8");
            const uint32_t width = 240 * eighths / 8, height = 176 * eighths / 8;
            const imaging::DecodedPicture scaled = AtLeast(jpeg, width, height);
            ASSERT_EQ(scaled.status, DecodeStatus::Ok);
            ASSERT_EQ(scaled.width, width);
            ASSERT_EQ(scaled.height, height);
            const Difference d = Compare(scaled, imaging::ResampleArea(whole, width, height));
            // Smooth pictures shrink alike by either road, pixel by pixel; a texture of single
            // pixels only on the whole, as the two filters differ most on it.
            const bool textured = kind >= JpegKind::Sampling444;
            EXPECT_LE(d.mean, textured ? 6.0 : 1.5);
            if (!textured) {
                EXPECT_LE(d.largest, 12);
            }
        }
    }
}

// Bad data fails the scaled decode with the full decode's status and leaves no pixels; the stored
// size answers to the limits even when the scaled one would fit.
TEST(ScaledDecode, DamagedFilesAndLimitsFailAsTheFullDecodeFails) {
    const Bytes good = MakeJpeg(203, 157, JpegKind::Progressive, 90);
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes noise = good;
    for (size_t i = JpegScanDataStart(noise); i < noise.size() - 2; i += 7) noise[i] = 0xFF;
    Bytes headerOnly(good.begin(), good.begin() + static_cast<long>(JpegScanDataStart(good)));
    Bytes zeroWidth = MakeJpeg(203, 157, JpegKind::Baseline, 90);
    SetJpegSize(zeroWidth, 0, 157);
    imaging::DecodeLimits small;
    small.maxPixels = 203 * 157 - 1;
    struct Case {
        const char* name;
        Bytes file;
        imaging::DecodeLimits limits;
        DecodeStatus status;
    };
    const Case cases[] = {
        {"cut in half", cut, {}, DecodeStatus::Truncated},
        {"markers all through its data", noise, {}, DecodeStatus::Corrupt},
        {"headers only", headerOnly, {}, DecodeStatus::Truncated},
        {"a width of 0", zeroWidth, {}, DecodeStatus::Corrupt},
        {"SOI alone", Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0}, {}, DecodeStatus::Corrupt},
        {"beyond the pixel limit", good, small, DecodeStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imaging::DecodePicture(c.file.data(), c.file.size(), c.limits).status, c.status);
        for (uint32_t side : {1u, 50u, 200u}) {
            const imaging::DecodedPicture scaled = AtLeast(c.file, side, side, c.limits);
            EXPECT_EQ(scaled.status, c.status) << side;
            EXPECT_TRUE(scaled.bgra.empty());
            EXPECT_EQ(scaled.width, 0u);
        }
    }
}

TEST(ScaledDecode, OtherFormatsDecodeWhole) {
    PngLayout png;
    png.width = 23;
    png.height = 19;
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (uint32_t i = 0; i < png.width * png.height; ++i)
        png.samples.insert(png.samples.end(), {uint16_t(i % 256), uint16_t(i * 3 % 256), 7});
    const Bytes file = MakePng(png);
    const imaging::DecodedPicture whole = imaging::DecodePicture(file.data(), file.size());
    ASSERT_EQ(whole.status, DecodeStatus::Ok);
    const imaging::DecodedPicture scaled = AtLeast(file, 1, 1);
    ASSERT_EQ(scaled.status, DecodeStatus::Ok);
    EXPECT_EQ(scaled.width, 23u);
    EXPECT_EQ(scaled.height, 19u);
    EXPECT_TRUE(scaled.bgra == whole.bgra);
    EXPECT_EQ(AtLeast(Bytes{'n', 'o', 't', ' ', 'a', 'n', 'y', '!'}, 1, 1).status, DecodeStatus::NotAPicture);
}

}  // namespace
