// The size a header claims, read without decoding: what the decoders find for every picture
// they take, and for headers that claim more than any decoder holds.
#include "FixtureWriters.h"

#include "imaging/decode/ClaimedSize.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

namespace {

using namespace fixtures;
using imaging::ClaimedSize;
using imaging::PictureFormat;

// Reads only the claim a header makes; no pixels are decoded.
ClaimedSize ClaimOf(const Bytes& file) { return imaging::ReadClaimedSize(file.data(), file.size()); }

// Collects the .png, .jpg and .bmp names in one directory, sorted so that failures name files in a
// stable order; a directory that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            const size_t dot = name.rfind('.');
            const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
            if (ending == ".png" || ending == ".jpg" || ending == ".bmp") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For a single-picture format the header's claim is the picture the decoders decode.
TEST(ClaimedSize, EveryBmpJpegAndPngTheDecodersTakeClaimsTheSizeTheyDecode) {
    // The sample image sets kept in the PNG and JPEG library sources that the build points to.
    const std::string dirs[] = {std::string(QUILLMERE_PNG_SOURCE_DIR) + "/contrib/pngsuite",
                                std::string(QUILLMERE_PNG_SOURCE_DIR) + "/contrib/testpngs",
                                std::string(QUILLMERE_JPEG_SOURCE_DIR) + "/testimages"};
    int compared = 0;
    for (const std::string& dir : dirs) {
        for (const std::string& name : FilesIn(dir)) {
            const Bytes file = ReadFile(dir + "/" + name);
            const imaging::DecodedPicture picture = imaging::DecodePicture(file.data(), file.size());
            const bool single = picture.format == PictureFormat::Bmp || picture.format == PictureFormat::Jpeg ||
                                picture.format == PictureFormat::Png;
            // Only files that decode and hold a single picture are compared; a failing or
            // other-format file is skipped and not counted.
            if (picture.status != imaging::DecodeStatus::Ok || !single) continue;
            const ClaimedSize claim = ClaimOf(file);
            EXPECT_TRUE(claim.known) << name;
            EXPECT_EQ(claim.width, picture.width) << name;
            EXPECT_EQ(claim.height, picture.height) << name;
            // largestPixels is width times height in 64 bits, so 65535 x 65535 does not wrap.
            EXPECT_EQ(claim.largestPixels, uint64_t{picture.width} * picture.height) << name;
            ++compared;
        }
    }
    // At least 150 files must have been compared, so an empty or missing directory fails the test
    // instead of passing with nothing checked.
    EXPECT_GE(compared, 150);
}

Bytes Png(uint32_t width, uint32_t height) {
    // A valid 4 x 4 PNG whose IHDR is then given the wanted size; the claim is read from that
    // header alone.
    Bytes png = MakeBlankPng(4, 4, false);
    SetPngSize(png, width, height);
    return png;
}

Bytes Gif(uint16_t screenWidth, uint16_t screenHeight, uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    GifLayout layout;
    layout.screenWidth = screenWidth;
    layout.screenHeight = screenHeight;
    layout.globalColours = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    layout.left = left;
    layout.top = top;
    layout.width = width;
    layout.height = height;
    // Every pixel of the frame is index 1, coded by LiteralLzw with a minimum code size of 2.
    layout.lzw = LiteralLzw(std::vector<uint8_t>(size_t{width} * height, 1), 2);
    return MakeGif(layout);
}

Bytes IconDib(int32_t width, int32_t height) {
    // 32-bit colour rows of width * 4 bytes, and 1-bit mask rows rounded up to whole 32-bit words:
    // a width of 24 needs 4 mask bytes a row.
    return MakeIconDib(width, height, 32, {}, std::vector<Bytes>(height, Bytes(width * 4, 0x80)),
                       std::vector<Bytes>(height, Bytes((width + 31) / 32 * 4, 0)));
}

// A TIFF's first page: ImageWidth as a SHORT or a LONG, ImageLength as the other, in either
// byte order.
Bytes Tiff(bool little, uint32_t width, uint32_t height, uint16_t widthType = 3) {
    Bytes out;
    auto put16 = [&](uint32_t v) {
        if (little)
            Put16(out, v);
        else
            out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    auto put32 = [&](uint32_t v) {
        if (little)
            Put32(out, v);
        else
            out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    };
    // The byte-order mark, 42 and offset 8 of the first directory; that directory holds 3 entries
    // of tag, type, count and a 4-byte value, then a next-directory offset of 0.
    out = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    put16(42);
    put32(8);
    put16(3);
    put16(254), put16(4), put32(1), put32(0);  // NewSubfileType, passed over
    put16(256), put16(widthType), put32(1);
    // A SHORT value sits in the first two bytes of the 4-byte value field in either byte order, so
    // the other two are zero.
    if (widthType == 3)
        put16(width), put16(0);
    else
        put32(width);
    put16(257), put16(4), put32(1), put32(height);
    put32(0);
    return out;
}

Bytes Cut(Bytes bytes, size_t size) {
    // Never grows the bytes: a size past the end keeps them all. For example, the TIFF cut at 8 +
    // 2 + 24 keeps the 8-byte header, the entry count and two 12-byte entries, losing ImageLength.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

TEST(ClaimedSize, HeadersOfEveryFormatTheMeasureReads) {
    struct Case {
        const char* what;
        Bytes file;
        bool known;
        uint32_t width, height;
        uint64_t largest;
    };
    Bytes badCrc = Png(100, 80);
    // Byte 30 is inside the IHDR CRC, which follows the 8-byte signature, the 8 bytes of length
    // and type, and the 13 bytes of data.
    badCrc[30] ^= 1;
    Bytes badDepth = Png(100, 80);
    // Byte 24 is the bit depth, right after the two 4-byte sides at 16 and 20.
    badDepth[24] = 3;
    SetPngSize(badDepth, 100, 80);  // the CRC made right again
    Bytes hugeJpeg = MakeJpeg(16, 16, JpegKind::Baseline);
    SetJpegSize(hugeJpeg, 60000, 50000);
    Bytes tooWideJpeg = MakeJpeg(16, 16, JpegKind::Baseline);
    // 65535 is past the 65500 the JPEG library accepts.
    SetJpegSize(tooWideJpeg, 65535, 16);
    Bytes dnlJpeg = MakeJpeg(16, 16, JpegKind::Baseline);
    // A height of 0 in the frame header leaves the height to a DNL marker after the scan.
    SetJpegSize(dnlJpeg, 16, 0);
    const Bytes progressive = MakeJpeg(33, 17, JpegKind::Progressive);
    const Bytes jpeg = MakeJpeg(40, 30, JpegKind::Baseline);
    Bytes strayJpeg = jpeg;
    strayJpeg.insert(strayJpeg.begin() + 2, {0x12, 0xFF, 0x00, 0x34});  // passed over by the library
    strayJpeg.insert(strayJpeg.begin() + 2, {0xFF, 0xE3, 0x00, 0x00});  // a segment "of no length"
    BmpLayout noPlanes;
    noPlanes.width = 3;
    noPlanes.height = 2;
    noPlanes.pixels = Bytes(12 * 2, 0);
    Bytes planeless = MakeBmp(noPlanes);
    // 14 bytes of file header, then header size, width and height of 4 bytes each, put the planes
    // at 26.
    Set16(planeless, 26, 0);  // the planes, which no decoder looks at
    BmpLayout topDown;
    topDown.width = 7;
    topDown.height = -5;
    topDown.pixels = Bytes(24 * 5, 0);
    BmpLayout core = topDown;
    core.headerSize = 12;
    core.width = 6;
    core.height = 4;
    BmpLayout zeroWide = topDown;
    zeroWide.width = 0;
    BmpLayout huge = topDown;
    huge.width = 40000;
    huge.height = 40000;
    huge.pixels = {};
    Bytes brokenFirstIcon = MakeIcon({{16, 16, 32, IconDib(16, 16)}, {0, 0, 32, Png(300, 200)}});
    // The directory header is 6 bytes and each entry 16; byte 15 of the first entry is the high
    // byte of its picture's offset, so 0xFF puts that offset past the end.
    brokenFirstIcon[6 + 15] = 0xFF;  // the first entry's picture lies past the end

    // largest is the most pixels any decoder may need: the picture for a single picture, the
    // largest entry for an icon (300 * 200 = 60000), and for a GIF the larger extent of screen and
    // frame. Gif(10, 10, 5, 5, 20, 30) reaches 5 + 20 by 5 + 30, so 25 * 35 = 875. The GIF cut at
    // 13 + 6 keeps the 6-byte header, the 7-byte screen descriptor and 2 colours of 3 bytes, so it
    // ends before the frame.
    const Case cases[] = {
        {"PNG", Png(100, 80), true, 100, 80, 8000},
        {"PNG claiming 16384 x 16384", Png(16384, 16384), true, 16384, 16384, uint64_t{1} << 28},
        {"PNG claiming 65535 x 65535", Png(65535, 65535), true, 65535, 65535, uint64_t{65535} * 65535},
        {"PNG whose IHDR checksum is wrong", badCrc, false, 0, 0, 0},
        {"PNG with a bit depth its colour type cannot have", badDepth, false, 0, 0, 0},
        {"PNG cut inside its IHDR", Cut(Png(100, 80), 30), false, 0, 0, 0},
        {"PNG with a side beyond 2^31 - 1", Png(0x80000000u, 2), false, 0, 0, 0},
        {"JPEG", jpeg, true, 40, 30, 1200},
        {"progressive JPEG", progressive, true, 33, 17, 33 * 17},
        {"JPEG with stray bytes, a stuffed zero and a segment too short between segments", strayJpeg, true, 40, 30,
         1200},
        {"JPEG claiming 60000 x 50000", hugeJpeg, true, 60000, 50000, uint64_t{60000} * 50000},
        {"JPEG wider than the library's 65500", tooWideJpeg, false, 0, 0, 0},
        {"JPEG whose height waits for a DNL marker", dnlJpeg, false, 0, 0, 0},
        {"JPEG cut before its first scan", Cut(jpeg, JpegScanDataStart(jpeg) - 12), false, 0, 0, 0},
        {"JPEG of 12-bit samples", ReadFile(std::string(QUILLMERE_JPEG_SOURCE_DIR) + "/testimages/testorig12.jpg"),
         false, 0, 0, 0},
        {"BMP stored top-down", MakeBmp(topDown), true, 7, 5, 35},
        {"BMP with the OS/2 core header", MakeBmp(core), true, 6, 4, 24},
        {"BMP claiming 40000 x 40000", MakeBmp(huge), true, 40000, 40000, uint64_t{40000} * 40000},
        {"BMP of no planes", planeless, true, 3, 2, 6},
        {"BMP of no width", MakeBmp(zeroWide), false, 0, 0, 0},
        {"BMP cut inside its header", Cut(MakeBmp(topDown), 20), false, 0, 0, 0},
        // The measure gives the first frame; the decoders hold the logical screen or more.
        {"GIF whose screen is larger than its frame", Gif(40, 30, 5, 5, 10, 10), true, 10, 10, 1200},
        {"GIF whose frame reaches beyond its screen", Gif(10, 10, 5, 5, 20, 30), true, 20, 30, 25 * 35},
        {"GIF claiming a 65535 x 65535 screen", Gif(65535, 65535, 0, 0, 2, 2), true, 2, 2, uint64_t{65535} * 65535},
        {"GIF cut before its frame", Cut(Gif(40, 30, 5, 5, 10, 10), 13 + 6), false, 0, 0, 0},
        // The first entry's own header, whatever the directory says; every entry may be decoded.
        {"icon of a DIB and a PNG", MakeIcon({{16, 16, 32, IconDib(24, 20)}, {0, 0, 32, Png(300, 200)}}), true, 24, 20,
         60000},
        {"cursor of one PNG claiming 20000 x 20000", MakeIcon({{0, 0, 32, Png(20000, 20000)}}, true), true, 20000,
         20000, uint64_t{20000} * 20000},
        {"icon whose first picture is missing", brokenFirstIcon, false, 0, 0, 0},
        {"TIFF in Intel order", Tiff(true, 4, 6), true, 4, 6, 24},
        {"TIFF in Motorola order with a LONG width", Tiff(false, 70000, 9, 4), true, 70000, 9, 630000},
        {"TIFF cut inside its first directory", Cut(Tiff(true, 4, 6), 8 + 2 + 24), false, 0, 0, 0},
        {"PCX", MakePcx([] {
             // A 4 x 2 PCX with a 256-colour palette, a format for which the measure makes no
             // claim.
             PcxLayout pcx;
             pcx.width = 4;
             pcx.height = 2;
             pcx.lines = {Bytes(4, 1), Bytes(4, 2)};
             pcx.palette = std::vector<Rgba>(256, Rgba{1, 2, 3, 255});
             return pcx;
         }()),
         false, 0, 0, 0},
        {"text", Bytes{'j', 'u', 's', 't', ' ', 'w', 'o', 'r', 'd', 's'}, false, 0, 0, 0},
        {"nothing", Bytes{}, false, 0, 0, 0},
    };
    // All four fields are checked for every case, so a refused header must also leave width,
    // height and largest at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClaimedSize claim = ClaimOf(c.file);
        EXPECT_EQ(claim.known, c.known);
        EXPECT_EQ(claim.width, c.width);
        EXPECT_EQ(claim.height, c.height);
        EXPECT_EQ(claim.largestPixels, c.largest);
        // Where the decoders take a picture of one frame, they find the size claimed.
        const imaging::DecodedPicture picture = imaging::DecodePicture(c.file.data(), c.file.size());
        const bool single = picture.format == PictureFormat::Bmp || picture.format == PictureFormat::Jpeg ||
                            picture.format == PictureFormat::Png;
        if (picture.status == imaging::DecodeStatus::Ok && single) {
            EXPECT_TRUE(claim.known);
            EXPECT_EQ(claim.width, picture.width);
            EXPECT_EQ(claim.height, picture.height);
        }
    }
}

}  // namespace
