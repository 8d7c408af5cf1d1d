// Decoding picked rows: every kept row is the full decode's row byte for byte, in every format and
// layout (bottom-up, interlaced, run-length, frames smaller than their screen), and the picks and
// limits are refused where a full decode would refuse.
#include "FixtureWriters.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>

namespace {

using namespace fixtures;
using imaging::DecodeStatus;

// One fixture file, with the name used in failure traces.
struct Picture {
    const char* name;
    Bytes file;
};

// Every picture returned here must decode in full with status Ok, because the picked-rows test
// compares against that full decode.
std::vector<Picture> Pictures() {
    std::vector<Picture> pictures;
    for (JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive, JpegKind::Arithmetic, JpegKind::Grey,
                          JpegKind::Cmyk, JpegKind::Ycck}) {
        pictures.push_back({"JPEG", MakeJpeg(77, 45, kind, 80)});
    }
    // Tall enough that the picks below pass over whole MCU rows, which the decoder skips.
    for (JpegKind kind :
         {JpegKind::Baseline, JpegKind::Progressive, JpegKind::Arithmetic, JpegKind::Grey, JpegKind::Cmyk,
          JpegKind::Ycck, JpegKind::Sampling444, JpegKind::Sampling422, JpegKind::Sampling440, JpegKind::Restarts,
          JpegKind::ProgressiveRestarts, JpegKind::ArithmeticProgressive}) {
        pictures.push_back({"tall JPEG", MakeJpeg(61, 301, kind, 85)});
    }

    PngLayout png;
    png.width = 23;
    png.height = 19;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Four samples per RGBA pixel, varied with the pixel index so that rows differ from one
    // another.
    for (uint32_t i = 0; i < png.width * png.height; ++i)
        png.samples.insert(png.samples.end(), {uint16_t(i * 7 % 256), uint16_t(i % 256), 40, uint16_t(i * 3 % 256)});
    pictures.push_back({"PNG", MakePng(png)});
    png.interlaced = true;
    pictures.push_back({"interlaced PNG", MakePng(png)});

    BmpLayout bottomUp;
    bottomUp.width = 6;
    bottomUp.height = 5;
    std::vector<Bytes> rows;
    // Each row is six 3-byte pixels carrying a value unique to the row, so a row taken from the
    // wrong place shows in the comparison.
    for (int y = 0; y < 5; ++y) rows.push_back(Bytes(18, static_cast<uint8_t>(y * 40 + 1)));
    bottomUp.pixels = PadRows(rows);
    pictures.push_back({"bottom-up BMP", MakeBmp(bottomUp)});
    BmpLayout topDown = bottomUp;
    // A negative height stores the same rows top-down.
    topDown.height = -5;
    pictures.push_back({"top-down BMP", MakeBmp(topDown)});
    // A delta escape leaves pixels unwritten: they must stay as a full decode leaves them.
    BmpLayout rle;
    rle.width = 5;
    rle.height = 3;
    rle.bpp = 8;
    rle.compression = 1;
    rle.palette = {{10, 20, 30, 255}, {200, 100, 50, 255}};
    // RLE8 codes: a run of two of colour 1, a delta escape of two right and one row on, one pixel
    // of colour 0, end of line, three of colour 0, then end of picture.
    rle.pixels = {2, 1, 0, 2, 2, 1, 1, 0, 0, 0, 3, 0, 0, 1};
    pictures.push_back({"RLE8 BMP with a delta", MakeBmp(rle)});

    GifLayout gif;
    gif.screenWidth = 12;
    gif.screenHeight = 9;
    gif.left = 2;
    gif.top = 3;
    gif.width = 7;
    gif.height = 5;
    gif.interlaced = true;
    // The frame, at (2, 3), is 7 by 5 inside a 12 by 9 screen. Its 35 indices cycle through 0 to
    // 3, so the transparent index 2 appears in every row.
    gif.transparentIndex = 2;
    gif.globalColours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};
    std::vector<uint8_t> indices;
    for (int i = 0; i < 35; ++i) indices.push_back(static_cast<uint8_t>(i % 4));
    gif.lzw = LiteralLzw(indices, 2);
    pictures.push_back({"interlaced GIF frame inside its screen", MakeGif(gif)});

    // One bit of the mask is set, so the masked pixel's handling must also match the full decode.
    const Bytes dib = MakeIconDib(2, 2, 8, {{255, 0, 0, 255}, {0, 0, 255, 255}}, {{1, 0}, {0, 1}}, {{0b10000000}, {0}});
    pictures.push_back({"icon with a mask", MakeIcon({{2, 2, 8, dib}})});

    PcxLayout pcx;
    pcx.width = 6;
    pcx.height = 4;
    // Raw palette indices, six per line. 0xC7 is at or above 0xC0, so the writer has to emit it as
    // a run.
    pcx.lines.assign(4, Bytes{1, 1, 1, 2, 0xC7, 3});
    pcx.palette.assign(256, {9, 9, 9, 255});
    pcx.palette[1] = {200, 0, 0, 255};
    pictures.push_back({"PCX", MakePcx(pcx)});
    return pictures;
}

// Passes only the height to rowsOf, because the pick lambdas ignore the width.
imaging::PickedRows Pick(const Bytes& file, const std::function<std::vector<uint32_t>(uint32_t)>& rowsOf,
                         const imaging::DecodeLimits& limits = {}) {
    return imaging::DecodePickedRows(
        file.data(), file.size(), [&rowsOf](uint32_t, uint32_t height) { return rowsOf(height); }, limits);
}

TEST(PickedRows, KeptRowsAreTheFullDecodesRows) {
    struct Choice {
        const char* name;
        std::function<std::vector<uint32_t>(uint32_t height)> rows;
    };
    // Each choice maps a picture's height to the ascending rows to keep.
    const Choice choices[] = {
        {"every row",
         [](uint32_t h) {
             std::vector<uint32_t> r;
             for (uint32_t y = 0; y < h; ++y) r.push_back(y);
             return r;
         }},
        {"every third row",
         [](uint32_t h) {
             std::vector<uint32_t> r;
             for (uint32_t y = 1; y < h; y += 3) r.push_back(y);
             return r;
         }},
        {"the last row", [](uint32_t h) { return std::vector<uint32_t>{h - 1}; }},
        // As the resize samples: far apart, landing anywhere in an MCU row.
        {"every 37th row from 5",
         [](uint32_t h) {
             std::vector<uint32_t> r;
             for (uint32_t y = 5; y < h; y += 37) r.push_back(y);
             return r;
         }},
        {"two rows in the middle",
         [](uint32_t h) {
             // For a height of 2 or less only h / 2 is picked, because h / 2 + 1 could lie past
             // the last row when h is 2.
             return h > 2 ? std::vector<uint32_t>{h / 2, h / 2 + 1} : std::vector<uint32_t>{h / 2};
         }},
        {"no row", [](uint32_t) { return std::vector<uint32_t>{}; }},
    };
    for (const Picture& picture : Pictures()) {
        const imaging::DecodedPicture full = imaging::DecodePicture(picture.file.data(), picture.file.size());
        ASSERT_EQ(full.status, DecodeStatus::Ok) << picture.name;
        // One row of BGRA is four bytes per pixel.
        const size_t stride = size_t{full.width} * 4;
        for (const Choice& choice : choices) {
            SCOPED_TRACE(testing::Message() << picture.name << ", " << choice.name);
            const imaging::PickedRows picked = Pick(picture.file, choice.rows);
            ASSERT_EQ(picked.status, DecodeStatus::Ok);
            EXPECT_EQ(picked.format, full.format);
            EXPECT_EQ(picked.width, full.width);
            EXPECT_EQ(picked.height, full.height);
            // The kept rows must be exactly the requested ones in order, recomputed here from the
            // full decode's height.
            ASSERT_EQ(picked.rows, choice.rows(full.height));
            ASSERT_EQ(picked.bgra.size(), stride * picked.rows.size());
            for (size_t i = 0; i < picked.rows.size(); ++i) {
                // The i-th kept row is packed at offset stride * i, while in the full decode it
                // sits at its own row number.
                EXPECT_EQ(std::memcmp(&picked.bgra[stride * i], &full.bgra[stride * picked.rows[i]], stride), 0)
                    << "row " << picked.rows[i];
            }
        }
    }
}

TEST(PickedRows, RefusedWhereAFullDecodeIsAndForPicksOutOfOrder) {
    const Bytes jpeg = MakeJpeg(40, 30, JpegKind::Baseline);
    auto first = [](uint32_t) { return std::vector<uint32_t>{0}; };
    struct Case {
        const char* name;
        Bytes file;
        std::function<std::vector<uint32_t>(uint32_t)> rows;
        DecodeStatus status;
    };
    // The last three cases pick rows that break the rule of strictly ascending rows inside the
    // picture, on an otherwise good JPEG.
    const Case cases[] = {
        {"not a picture", Bytes(100, 'x'), first, DecodeStatus::NotAPicture},
        {"cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), first,
         DecodeStatus::Truncated},
        {"rows out of order", jpeg,
         [](uint32_t) {
             return std::vector<uint32_t>{5, 2};
         },
         DecodeStatus::Corrupt},
        {"a row twice", jpeg,
         [](uint32_t) {
             return std::vector<uint32_t>{3, 3};
         },
         DecodeStatus::Corrupt},
        {"a row past the picture", jpeg, [](uint32_t h) { return std::vector<uint32_t>{h}; }, DecodeStatus::Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const imaging::PickedRows picked = Pick(c.file, c.rows);
        EXPECT_EQ(picked.status, c.status);
        EXPECT_TRUE(picked.bgra.empty());
        // A Corrupt status here comes from the pick and not the file, whose full decode succeeds,
        // so only the other statuses are compared with a full decode.
        if (c.status != DecodeStatus::Corrupt) {
            EXPECT_EQ(imaging::DecodePicture(c.file.data(), c.file.size()).status, c.status);
        }
    }
    // The full decode's pixel cap applies though only one row is kept.
    imaging::DecodeLimits limits;
    // One pixel fewer than the 1200 in a 40 by 30 picture.
    limits.maxPixels = 40 * 30 - 1;
    EXPECT_EQ(imaging::DecodePicture(jpeg.data(), jpeg.size(), limits).status, DecodeStatus::TooLarge);
    EXPECT_EQ(Pick(jpeg, first, limits).status, DecodeStatus::TooLarge);
}

TEST(PickedRows, TheMemoryIsTheKeptRows) {
    // 40 MB as a full decode; two rows of it here.
    const Bytes blank = MakeBlankPng(5000, 2000, false);
    // Keeps row 7 and the last row of the 2000.
    const imaging::PickedRows picked = Pick(blank, [](uint32_t) { return std::vector<uint32_t>{7, 1999}; });
    ASSERT_EQ(picked.status, DecodeStatus::Ok);
    // 5000 pixels of 4 bytes per row, for 2 rows: 40,000 bytes.
    EXPECT_EQ(picked.bgra.size(), size_t{5000} * 4 * 2);
}

}  // namespace
