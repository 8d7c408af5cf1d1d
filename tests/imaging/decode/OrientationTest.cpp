// Turning decoded pixels upright by their EXIF orientation: each value against a layout written
// out by hand from where it puts the stored row 0 and column 0, and the map back to stored
// pixels against the turned pixels.
#include "imaging/decode/Orientation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using imaging::DecodedPicture;
using imaging::DecodeStatus;

// A picture of letters, rows split by '/': each letter is a pixel whose four bytes all differ,
// so a channel out of place shows too.
DecodedPicture Letters(const std::string& layout) {
    DecodedPicture p;
    p.status = DecodeStatus::Ok;
    p.format = imaging::PictureFormat::Jpeg;
    p.width = static_cast<uint32_t>(layout.find('/') == std::string::npos ? layout.size() : layout.find('/'));
    for (char c : layout) {
        if (c == '/') continue;
        const uint8_t k = static_cast<uint8_t>(c);
        p.bgra.insert(p.bgra.end(), {k, uint8_t(k + 100), uint8_t(k ^ 0x55), uint8_t(255 - k)});
    }
    p.height = static_cast<uint32_t>(p.bgra.size() / 4 / p.width);
    return p;
}

std::string LayoutOf(const DecodedPicture& p) {
    std::string out;
    for (uint32_t y = 0; y < p.height; ++y) {
        if (y > 0) out += '/';
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.bgra[(size_t{y} * p.width + x) * 4];
            const uint8_t k = px[0];
            const bool whole = px[1] == uint8_t(k + 100) && px[2] == uint8_t(k ^ 0x55) && px[3] == uint8_t(255 - k);
            out += whole ? static_cast<char>(k) : '?';
        }
    }
    return out;
}

// Stored:  A B C     1 as stored; 2 column 0 on the right; 3 row 0 at the bottom, column 0 on the
//          D E F     right; 4 row 0 at the bottom; 5 row 0 on the left, column 0 at the top; 6 row
// 0 on the right, column 0 at the top (a clockwise quarter turn); 7 row 0 on the right, column 0
// at the bottom; 8 row 0 on the left, column 0 at the bottom (an anticlockwise quarter turn).
TEST(Orientation, EachValueOnAPictureWithEveryPixelDifferent) {
    const char* const expected[9] = {nullptr,    "ABC/DEF",  "CBA/FED",  "FED/CBA", "DEF/ABC",
                                     "AD/BE/CF", "DA/EB/FC", "FC/EB/DA", "CF/BE/AD"};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const DecodedPicture upright = imaging::OrientUpright(Letters("ABC/DEF"), orientation);
        EXPECT_EQ(upright.status, DecodeStatus::Ok);
        EXPECT_EQ(upright.format, imaging::PictureFormat::Jpeg);
        EXPECT_EQ(LayoutOf(upright), expected[orientation]);
        const imaging::PictureSize size = imaging::UprightSize(3, 2, orientation);
        EXPECT_EQ(upright.width, size.width);
        EXPECT_EQ(upright.height, size.height);
        EXPECT_EQ(size.width, orientation >= 5 ? 2u : 3u);
    }
    for (int orientation : {0, 9, -1, 1000}) {
        SCOPED_TRACE(orientation);
        EXPECT_EQ(LayoutOf(imaging::OrientUpright(Letters("ABC/DEF"), orientation)), "ABC/DEF");
        EXPECT_EQ(imaging::UprightSize(3, 2, orientation).width, 3u);
    }
}

// A picture whose pixels hold their own stored index, for any size.
DecodedPicture Indexed(uint32_t width, uint32_t height) {
    DecodedPicture p;
    p.status = DecodeStatus::Ok;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        p.bgra.insert(p.bgra.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)});
    return p;
}

uint32_t IndexAt(const DecodedPicture& p, uint32_t x, uint32_t y) {
    const uint8_t* px = &p.bgra[(size_t{y} * p.width + x) * 4];
    return uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16 | uint32_t{px[3]} << 24;
}

TEST(Orientation, TheMapBackToStoredPixelsAgreesWithTheTurnedPicture) {
    const uint32_t sizes[][2] = {{1, 1}, {1, 4}, {4, 1}, {3, 2}, {5, 3}, {7, 4}, {300, 2}};
    for (const auto& s : sizes) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " orientation " << orientation);
            const DecodedPicture upright = imaging::OrientUpright(Indexed(s[0], s[1]), orientation);
            ASSERT_EQ(upright.bgra.size(), size_t{s[0]} * s[1] * 4);
            int wrong = 0;
            for (uint32_t y = 0; y < upright.height; ++y) {
                for (uint32_t x = 0; x < upright.width; ++x) {
                    const imaging::StoredPixel from =
                        imaging::StoredPixelAt(x, y, upright.width, upright.height, orientation);
                    const bool inside = from.column < s[0] && from.row < s[1];
                    if (!inside || IndexAt(upright, x, y) != from.row * s[0] + from.column) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// 6 and 8 undo each other; every other value undoes itself.
TEST(Orientation, TurningBackGivesTheStoredPicture) {
    const int inverse[9] = {0, 1, 2, 3, 4, 5, 8, 7, 6};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const DecodedPicture stored = Indexed(5, 3);
        const DecodedPicture back =
            imaging::OrientUpright(imaging::OrientUpright(stored, orientation), inverse[orientation]);
        EXPECT_EQ(back.width, 5u);
        EXPECT_EQ(back.height, 3u);
        EXPECT_EQ(back.bgra, stored.bgra);
    }
}

TEST(Orientation, PicturesThatAreNotWhole) {
    DecodedPicture failed;
    failed.status = DecodeStatus::Truncated;
    EXPECT_EQ(imaging::OrientUpright(failed, 6).status, DecodeStatus::Truncated);

    DecodedPicture cut = Indexed(3, 2);
    cut.bgra.pop_back();
    const DecodedPicture corrupt = imaging::OrientUpright(cut, 6);
    EXPECT_EQ(corrupt.status, DecodeStatus::Corrupt);
    EXPECT_TRUE(corrupt.bgra.empty());
    EXPECT_EQ(corrupt.width, 0u);

    // Orientation 1 hands back the very pixels it was given.
    DecodedPicture stored = Indexed(3, 2);
    const uint8_t* pixels = stored.bgra.data();
    EXPECT_EQ(imaging::OrientUpright(std::move(stored), 1).bgra.data(), pixels);
}

}  // namespace
