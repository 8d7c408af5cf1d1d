// Pictures written as real JPEG files: baseline, read back alike by libjpeg and the program's own
// decoder, at the DPI asked for, and at the highest quality whose file fits the limit.
#include "imaging/encode/JpegEncoder.h"

#include "../support/JpegChecks.h"
#include "../support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
using imaging::EncodeBmpAsJpeg;
using imaging::EncodeBmpAsJpegAt;
using imaging::JpegOptions;
using imaging::JpegStatus;

// A photo's gradients, edges and grain at the crop's size.
COLORREF PhotoPixel(int x, int y) {
    uint32_t grain = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
    const int n = static_cast<int>(grain >> 28) - 8;
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const int r = 128 + static_cast<int>(90 * std::sin(x / 23.0) * std::cos(y / 31.0)) + n;
    const int g = 110 + static_cast<int>(70 * std::sin((x + y) / 40.0)) + n;
    const int b = ((x / 40 + y / 50) % 2) ? 200 + n : 60 - n;
    return RGB(clamp(r), clamp(g), clamp(b));
}

// The crop's form: 32 bits a pixel, bottom row first, the top byte clear.
std::string Bmp32(int width, int height) {
    const std::string bmp24 = testsupport::Bmp24(width, height, PhotoPixel);
    std::string bmp = bmp24.substr(0, 54);
    bmp[28] = 32;
    const uint32_t stride24 = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            bmp.append(bmp24, 54 + row * stride24 + x * 3, 3);
            bmp.push_back('\0');
        }
    }
    const uint32_t size = static_cast<uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) bmp[2 + i] = static_cast<char>(size >> (8 * i));
    return bmp;
}

testsupport::RgbPixels PixelsOf(int width, int height) {
    testsupport::RgbPixels pixels;
    pixels.width = static_cast<uint32_t>(width);
    pixels.height = static_cast<uint32_t>(height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = PhotoPixel(x, y);
            pixels.rgb.push_back(GetRValue(c));
            pixels.rgb.push_back(GetGValue(c));
            pixels.rgb.push_back(GetBValue(c));
        }
    }
    return pixels;
}

TEST(JpegEncoder, EachLimitGivesTheHighestQualityThatFitsReadableAtItsDpi) {
    constexpr int kWidth = 316, kHeight = 372;
    const testsupport::RgbPixels source = PixelsOf(kWidth, kHeight);
    struct Case {
        const char* what;
        std::string bmp;
        int64_t limitKb;
        int dpi;
        double minPsnr;
    };
    const Case cases[] = {
        {"24 bits, no limit", testsupport::Bmp24(kWidth, kHeight, PhotoPixel), 0, 300, 30},
        {"32 bits, no limit", Bmp32(kWidth, kHeight), 0, 300, 30},
        {"60 KB at 72 DPI", Bmp32(kWidth, kHeight), 60, 72, 30},
        {"30 KB", Bmp32(kWidth, kHeight), 30, 300, 28},
        {"15 KB", Bmp32(kWidth, kHeight), 15, 350, 27},
        {"8 KB", Bmp32(kWidth, kHeight), 8, 300, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegOptions options;
        options.maxKilobytes = c.limitKb;
        options.dpi = c.dpi;
        const imaging::JpegOutcome jpeg = EncodeBmpAsJpeg(c.bmp, options);
        ASSERT_EQ(jpeg.status, JpegStatus::Ok);
        ASSERT_GE(jpeg.bytes.size(), 4u);
        EXPECT_EQ(static_cast<uint8_t>(jpeg.bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(jpeg.bytes[1]), 0xD8);
        // Baseline: a start-of-frame 0 (FF C0), and no progressive one (FF C2).
        EXPECT_NE(jpeg.bytes.find("\xFF\xC0"), std::string::npos);
        EXPECT_EQ(jpeg.bytes.find("\xFF\xC2"), std::string::npos);
        EXPECT_EQ(imaging::JfifDpi(jpeg.bytes), c.dpi);
        const testsupport::RgbPixels library = testsupport::ReadWithLibjpeg(jpeg.bytes);
        const testsupport::RgbPixels own = testsupport::ReadWithOwnDecoder(jpeg.bytes);
        ASSERT_EQ(library.width, static_cast<uint32_t>(kWidth));
        ASSERT_EQ(library.height, static_cast<uint32_t>(kHeight));
        EXPECT_TRUE(own.rgb == library.rgb) << "the program reads what libjpeg reads";
        const double psnr = testsupport::Psnr(library, source);
        std::printf("%s: %zu bytes at quality %d, PSNR %.1f dB\n", c.what, jpeg.bytes.size(), jpeg.quality, psnr);
        EXPECT_GE(psnr, c.minPsnr);
        if (c.limitKb <= 0) {
            EXPECT_EQ(jpeg.quality, imaging::kJpegTopQuality);
            continue;
        }
        EXPECT_LE(jpeg.bytes.size(), static_cast<size_t>(c.limitKb * 1024));
        // The next quality up would not have fitted.
        if (jpeg.quality < imaging::kJpegTopQuality) {
            const imaging::JpegOutcome better = EncodeBmpAsJpegAt(c.bmp, jpeg.quality + 1, c.dpi);
            ASSERT_EQ(better.status, JpegStatus::Ok);
            EXPECT_GT(better.bytes.size(), static_cast<size_t>(c.limitKb * 1024));
        }
    }
}

TEST(JpegEncoder, WhatCannotBeEncodedOrFittedIsSaid) {
    JpegOptions tiny;
    tiny.maxKilobytes = 1;
    EXPECT_EQ(EncodeBmpAsJpeg(Bmp32(316, 372), tiny).status, JpegStatus::TooLarge);
    EXPECT_TRUE(EncodeBmpAsJpeg(Bmp32(316, 372), tiny).bytes.empty());

    std::string eightBit = testsupport::Bmp24(4, 4, PhotoPixel);
    eightBit[28] = 8;
    std::string cut = testsupport::Bmp24(40, 40, PhotoPixel);
    cut.resize(cut.size() - 10);
    for (const std::string& bytes : {std::string(), std::string("not a picture"), eightBit, cut}) {
        EXPECT_EQ(EncodeBmpAsJpeg(bytes, JpegOptions()).status, JpegStatus::NotABitmap);
    }
    // No DPI: the JFIF header carries an aspect ratio only.
    JpegOptions noDpi;
    noDpi.dpi = 0;
    const imaging::JpegOutcome plain = EncodeBmpAsJpeg(testsupport::Bmp24(8, 8, PhotoPixel), noDpi);
    ASSERT_EQ(plain.status, JpegStatus::Ok);
    EXPECT_EQ(imaging::JfifDpi(plain.bytes), 0);
}

// A window of kilobytes, against the photo's file at every quality: the outcome is the highest
// quality up to the top whose file lies inside the window, else the highest above it, else the
// reason (never a padded file). Each case's window is set from those files, at and one KB past
// their sizes.
TEST(JpegEncoder, AKilobyteWindowGivesTheHighestQualityInsideItOrSaysWhyNot) {
    const std::string bmp = Bmp32(316, 372);
    std::vector<size_t> size(101);
    for (int q = 1; q <= 100; ++q) size[q] = EncodeBmpAsJpegAt(bmp, q, 300).bytes.size();
    // The search needs files that never shrink as the quality rises (the lowest qualities tie).
    for (int q = 2; q <= 100; ++q) ASSERT_GE(size[q], size[q - 1]) << "at quality " << q;
    const auto kbUp = [](size_t bytes) { return static_cast<int64_t>((bytes + 1023) / 1024); };
    const auto kbDown = [](size_t bytes) { return static_cast<int64_t>(bytes / 1024); };

    // Neighbouring qualities far enough apart for a whole KB to lie between their files.
    int gap = 0;
    for (int q = 99; q >= 1 && gap == 0; --q)
        if (static_cast<size_t>(kbDown(size[q]) + 1) * 1024 < size[q + 1]) gap = q;
    ASSERT_GT(gap, 0);

    struct Case {
        const char* what;
        int64_t minKb, maxKb;
        JpegStatus status;
    };
    const Case cases[] = {
        {"no window", 0, 0, JpegStatus::Ok},
        {"a maximum alone", 0, kbDown(size[70]), JpegStatus::Ok},
        {"a window below the top", kbDown(size[40]), kbDown(size[70]), JpegStatus::Ok},
        {"a maximum just fitting quality 80", kbDown(size[60]), kbUp(size[80]), JpegStatus::Ok},
        {"a maximum a KB short of quality 80", kbDown(size[60]), kbUp(size[80]) - 1, JpegStatus::Ok},
        {"a minimum exactly at the top's file", kbDown(size[95]), 0, JpegStatus::Ok},
        {"a minimum just above the top's file", kbDown(size[95]) + 1, 0, JpegStatus::Ok},
        {"a window above the top", kbDown(size[95]) + 1, kbUp(size[98]), JpegStatus::Ok},
        {"a minimum at quality 100's file", kbDown(size[100]), kbUp(size[100]), JpegStatus::Ok},
        {"a minimum above quality 100's file", kbDown(size[100]) + 1, 0, JpegStatus::TooSmall},
        {"a maximum below quality 1's file", 1, kbUp(size[1]) - 1, JpegStatus::TooLarge},
        {"a window between two qualities", kbDown(size[gap]) + 1, kbDown(size[gap]) + 1, JpegStatus::NoQualityInWindow},
        {"a minimum above the maximum", 20, 10, JpegStatus::NoQualityInWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto inside = [&](int q) {
            return size[q] >= static_cast<size_t>(c.minKb) * 1024 &&
                   (c.maxKb <= 0 || size[q] <= static_cast<size_t>(c.maxKb) * 1024);
        };
        int expected = 0;
        for (int q = imaging::kJpegTopQuality; q >= 1 && expected == 0; --q)
            if (inside(q)) expected = q;
        for (int q = 100; q > imaging::kJpegTopQuality && expected == 0; --q)
            if (inside(q)) expected = q;
        ASSERT_EQ(expected != 0, c.status == JpegStatus::Ok) << "the case's window";

        JpegOptions options;
        options.minKilobytes = c.minKb;
        options.maxKilobytes = c.maxKb;
        const imaging::JpegOutcome jpeg = EncodeBmpAsJpeg(bmp, options);
        EXPECT_EQ(jpeg.status, c.status);
        if (c.status != JpegStatus::Ok) {
            EXPECT_TRUE(jpeg.bytes.empty());
            continue;
        }
        std::printf("%s: %lld-%lld KB, quality %d, %zu bytes\n", c.what, static_cast<long long>(c.minKb),
                    static_cast<long long>(c.maxKb), jpeg.quality, jpeg.bytes.size());
        EXPECT_EQ(jpeg.quality, expected);
        EXPECT_TRUE(jpeg.bytes == EncodeBmpAsJpegAt(bmp, expected, 300).bytes);
    }
}

// Rows stored top-down (a negative height) give the same file as the same rows bottom-up.
TEST(JpegEncoder, EitherRowOrderGivesTheSameFile) {
    const std::string up = testsupport::Bmp24(30, 20, PhotoPixel);
    std::string down = up.substr(0, 54);
    const int32_t negative = -20;
    for (int i = 0; i < 4; ++i) down[22 + i] = static_cast<char>(static_cast<uint32_t>(negative) >> (8 * i));
    const size_t stride = (30 * 3 + 3) & ~3u;
    for (int row = 19; row >= 0; --row) down.append(up, 54 + row * stride, stride);
    EXPECT_TRUE(EncodeBmpAsJpeg(down, JpegOptions()).bytes == EncodeBmpAsJpeg(up, JpegOptions()).bytes);
}

}  // namespace
