// The output choice's JPEG within a window of kilobytes: the encoder's reasons as the log and the
// message say them.
#include "crop/OutputFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels a JPEG cannot make small: noise.
std::vector<uint8_t> Noise(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bgr(size_t{width} * height * 3);
    uint32_t state = 12345;
    for (uint8_t& b : bgr) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bgr;
}

OutputFormat Jpeg(int64_t minKb, int64_t maxKb) {
    OutputFormat format;
    format.jpeg = true;
    format.minKilobytes = minKb;
    format.maxKilobytes = maxKb;
    return format;
}

TEST(OutputFormat, EachReasonAWindowFailsForIsSaid) {
    const std::vector<uint8_t> small = Noise(16, 16), large = Noise(200, 200);
    struct Case {
        const char* what;
        const std::vector<uint8_t>& pixels;
        uint32_t side;
        OutputFormat format;
        const char* failure;
    };
    const Case cases[] = {
        {"16 x 16 never reaches 100 KB", small, 16, Jpeg(100, 0), "最高质量仍低于 100 KB"},
        {"200 x 200 of noise never fits 1 KB", large, 200, Jpeg(0, 1), "最低质量仍超过 1 KB"},
        {"a minimum above the maximum", large, 200, Jpeg(20, 10), "没有一种质量使文件在 20~10 KB 之间"},
        {"a window that fits", large, 200, Jpeg(20, 60), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutputFile file = MakeJpegFile(c.pixels.data(), c.side, c.side, size_t{c.side} * 3, c.format);
        EXPECT_EQ(file.failure, c.failure);
        EXPECT_EQ(file.bytes.empty(), *c.failure != '\0');
        if (file.failure.empty()) {
            EXPECT_GE(file.bytes.size(), 20u * 1024);
            EXPECT_LE(file.bytes.size(), 60u * 1024);
        }
    }
}

}  // namespace
