// The area-averaging resample: each output pixel the exact area-weighted mean of what it covers,
// checked against a reference written here in floating point from the covered areas; a longer side
// sampled bilinearly with its edges held; transparency that does not bleed; refusals; and its speed
// on a camera-sized picture.
#include "imaging/decode/ResampleArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using imaging::DecodedPicture;
using imaging::DecodeStatus;

DecodedPicture Picture(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& bgraAt) {
    DecodedPicture p;
    p.status = DecodeStatus::Ok;
    p.format = imaging::PictureFormat::Png;
    p.width = width;
    p.height = height;
    p.bgra.reserve(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = bgraAt(x, y);
            p.bgra.insert(p.bgra.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        }
    }
    return p;
}

const uint8_t* At(const DecodedPicture& p, uint32_t x, uint32_t y) { return &p.bgra[(size_t{y} * p.width + x) * 4]; }

// The part of [lo, hi) inside [k, k + 1).
double Overlap(double lo, double hi, uint32_t k) { return std::max(0.0, std::min(hi, k + 1.0) - std::max(lo, double(k))); }

// The exact mean of channel c over output pixel (i, j)'s area, for an opaque picture shrunk on
// both sides.
double AreaMean(const DecodedPicture& p, uint32_t width, uint32_t height, uint32_t i, uint32_t j, int c) {
    const double sx = double(p.width) / width, sy = double(p.height) / height;
    double sum = 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        const double wy = Overlap(j * sy, (j + 1) * sy, y);
        if (wy == 0) continue;
        for (uint32_t x = 0; x < p.width; ++x) sum += wy * Overlap(i * sx, (i + 1) * sx, x) * At(p, x, y)[c];
    }
    return sum / (sx * sy);
}

TEST(ResampleArea, AConstantPictureStaysConstantAtAnySize) {
    const DecodedPicture flat = Picture(37, 23, [](uint32_t, uint32_t) { return 0xFF8040C8u; });
    const uint32_t sizes[][2] = {{37, 23}, {1, 1}, {10, 7}, {36, 22}, {5, 23}, {74, 46}, {100, 9}, {3, 60}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        const DecodedPicture out = imaging::ResampleArea(flat, s[0], s[1]);
        ASSERT_EQ(out.status, DecodeStatus::Ok);
        ASSERT_EQ(out.width, s[0]);
        ASSERT_EQ(out.height, s[1]);
        EXPECT_EQ(out.format, imaging::PictureFormat::Png);
        int wrong = 0;
        for (size_t i = 0; i < out.bgra.size(); i += 4)
            wrong += out.bgra[i] != 0xC8 || out.bgra[i + 1] != 0x40 || out.bgra[i + 2] != 0x80 || out.bgra[i + 3] != 0xFF;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ResampleArea, HalvingAveragesEachTwoByTwoBlockRoundingHalvesUp) {
    // Blue holds 10, 20, 30, 40 in each block: 25; green 0, 0, 0, 1: 0.25 is 0; red 0, 0, 1, 1:
    // 0.5 is 1; each block's second blue differs, so a block read from the wrong place shows.
    const DecodedPicture p = Picture(4, 2, [](uint32_t x, uint32_t y) {
        const uint32_t blue = 10 + 10 * (x % 2) + 20 * y + 100 * (x / 2);
        const uint32_t green = (x % 2 == 1 && y == 1) ? 1 : 0;
        const uint32_t red = y;
        return 0xFF000000u | red << 16 | green << 8 | blue;
    });
    const DecodedPicture out = imaging::ResampleArea(p, 2, 1);
    ASSERT_EQ(out.status, DecodeStatus::Ok);
    const std::vector<uint8_t> expected = {25, 0, 1, 255, 125, 0, 1, 255};
    EXPECT_EQ(out.bgra, expected);
}

TEST(ResampleArea, EachPixelIsTheExactAreaWeightedMeanOnNonIntegerRatios) {
    uint32_t seed = 12345;
    const DecodedPicture p = Picture(23, 17, [&seed](uint32_t, uint32_t) {
        seed = seed * 1664525u + 1013904223u;
        return 0xFF000000u | (seed >> 8 & 0xFFFFFFu);
    });
    // 23 -> 7 and 17 -> 5 cover 3 2/7 and 3 2/5 source pixels; 23 -> 22 covers 1 1/22; 17 -> 2
    // covers 8 1/2; 23 -> 1 covers all.
    const uint32_t sizes[][2] = {{7, 5}, {22, 16}, {10, 2}, {1, 1}, {23, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        const DecodedPicture out = imaging::ResampleArea(p, s[0], s[1]);
        ASSERT_EQ(out.status, DecodeStatus::Ok);
        int wrong = 0;
        for (uint32_t j = 0; j < s[1]; ++j) {
            for (uint32_t i = 0; i < s[0]; ++i) {
                for (int c = 0; c < 3; ++c) {
                    // Rounded to the nearest: never more than half a step from the exact mean.
                    const double exact = AreaMean(p, s[0], s[1], i, j, c);
                    if (std::abs(At(out, i, j)[c] - exact) > 0.5 + 1e-9) ++wrong;
                }
                wrong += At(out, i, j)[3] != 255;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ResampleArea, EdgePixelsWeighTheirPartsOfTheLastRowsAndColumns) {
    // 5 -> 2 across: the right output covers 2.5 to 5, half of column 2 and columns 3 and 4 whole.
    const DecodedPicture p = Picture(5, 1, [](uint32_t x, uint32_t) { return 0xFF000000u | (x == 4 ? 250u : 0u); });
    const DecodedPicture out = imaging::ResampleArea(p, 2, 1);
    ASSERT_EQ(out.status, DecodeStatus::Ok);
    EXPECT_EQ(out.bgra[0], 0);
    EXPECT_EQ(out.bgra[4], 100);  // 250 / 2.5

    // Enlarged, each side holds its edge pixels and blends between centres: 2 -> 4 puts the
    // centres at -0.25 (held), 0.25, 0.75 and 1.25 (held) of the way from the first pixel.
    const DecodedPicture two = Picture(2, 1, [](uint32_t x, uint32_t) { return 0xFF000000u | (x ? 200u : 0u); });
    const DecodedPicture wide = imaging::ResampleArea(two, 4, 3);
    ASSERT_EQ(wide.status, DecodeStatus::Ok);
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(At(wide, 0, y)[0], 0);
        EXPECT_EQ(At(wide, 1, y)[0], 50);
        EXPECT_EQ(At(wide, 2, y)[0], 150);
        EXPECT_EQ(At(wide, 3, y)[0], 200);
    }
}

TEST(ResampleArea, TransparentPixelsGiveTheirAreaButNotTheColourTheyKeep) {
    // Opaque blue beside a clear pixel that keeps red under it: half covered, still blue.
    const DecodedPicture p =
        Picture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF0000FFu : 0x00FF0000u; });
    const DecodedPicture out = imaging::ResampleArea(p, 1, 1);
    ASSERT_EQ(out.status, DecodeStatus::Ok);
    EXPECT_EQ(out.bgra, (std::vector<uint8_t>{255, 0, 0, 128}));
    const DecodedPicture clear = Picture(3, 3, [](uint32_t, uint32_t) { return 0x00123456u; });
    EXPECT_EQ(imaging::ResampleArea(clear, 1, 1).bgra, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ResampleArea, RefusesWhatItCannotResample) {
    const DecodedPicture good = Picture(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    DecodedPicture failed;
    failed.status = DecodeStatus::Truncated;
    DecodedPicture short_ = good;
    short_.bgra.pop_back();
    DecodedPicture tooWide = good;
    tooWide.width = imaging::kResampleMaxSide + 1;
    tooWide.height = 1;
    tooWide.bgra.assign(size_t{tooWide.width} * 4, 255);
    imaging::DecodeLimits small;
    small.maxPixels = 99;
    struct Case {
        const char* name;
        const DecodedPicture& source;
        uint32_t width, height;
        imaging::DecodeLimits limits;
        DecodeStatus status;
    };
    const Case cases[] = {
        {"a failed decode", failed, 2, 2, {}, DecodeStatus::Truncated},
        {"pixels short of the size", short_, 2, 2, {}, DecodeStatus::Corrupt},
        {"a target width of 0", good, 0, 2, {}, DecodeStatus::Corrupt},
        {"a target height of 0", good, 2, 0, {}, DecodeStatus::Corrupt},
        {"a target beyond the pixel limit", good, 10, 10, small, DecodeStatus::TooLarge},
        {"a target side beyond the cap", good, imaging::kResampleMaxSide + 1, 1, {}, DecodeStatus::TooLarge},
        {"a source side beyond the cap", tooWide, 2, 1, {}, DecodeStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture out = imaging::ResampleArea(c.source, c.width, c.height, c.limits);
        EXPECT_EQ(out.status, c.status);
        EXPECT_TRUE(out.bgra.empty());
        EXPECT_EQ(out.width, 0u);
    }
}

// A 12-megapixel photo brought to the size a crop needs; the time is printed, the pixels checked
// against the gradient they average.
TEST(ResampleArea, ACameraPictureShrinksToAPhotoSizeQuickly) {
    const DecodedPicture photo = Picture(4000, 3000, [](uint32_t x, uint32_t y) {
        return 0xFF000000u | (x * 255 / 3999) << 16 | (y * 255 / 2999) << 8 | ((x + y) % 2 ? 200u : 0u);
    });
    const auto start = std::chrono::steady_clock::now();
    const DecodedPicture out = imaging::ResampleArea(photo, 358, 441);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("ResampleArea 4000x3000 -> 358x441: %.1f ms\n", ms);
    ASSERT_EQ(out.status, DecodeStatus::Ok);
    int wrong = 0;
    for (uint32_t j = 0; j < 441; j += 20) {
        for (uint32_t i = 0; i < 358; i += 20) {
            const uint8_t* px = At(out, i, j);
            const double red = (i + 0.5) * 4000.0 / 358 * 255 / 3999, green = (j + 0.5) * 3000.0 / 441 * 255 / 2999;
            wrong += std::abs(px[2] - red) > 1.5 || std::abs(px[1] - green) > 1.5 || std::abs(px[0] - 100) > 2;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
