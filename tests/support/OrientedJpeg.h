#pragma once
// Photos as a phone stores them, for the tests of pictures shown upright: a scene as the camera saw
// it (four flat colours of unequal sizes, so any turn or mirror shows), stored turned the way each
// EXIF orientation says and written by libjpeg with that orientation in an EXIF block, as a camera
// writes it (EXIF first, no JFIF). Both byte orders of the EXIF block occur over the eight values.
//
// The stored places come from what each value says about the stored row 0 and column 0, written
// out here on their own, not from the program's map (imaging/decode/Orientation.h).
#ifdef _WIN32
#include <windows.h>  // first, so that jpeglib.h takes its boolean
#endif

#include "../imaging/decode/FixtureWriters.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace orientedjpeg {

// The scene, upright. Its sides and the quadrants' borders are multiples of 8, so in every stored
// turn each 8 x 8 block of the JPEG is one quadrant's and the colours come back within a step or two.
constexpr uint32_t kSceneWidth = 128, kSceneHeight = 80;
constexpr uint32_t kSplitX = 48, kSplitY = 32;

struct Rgb {
    uint8_t r, g, b;
};
// Top-left, top-right, bottom-left, bottom-right.
constexpr Rgb kQuadrants[4] = {{220, 40, 40}, {40, 190, 60}, {40, 60, 210}, {240, 220, 40}};

inline int QuadrantAt(uint32_t x, uint32_t y) { return (y >= kSplitY ? 2 : 0) + (x >= kSplitX ? 1 : 0); }
inline Rgb SceneAt(uint32_t x, uint32_t y) { return kQuadrants[QuadrantAt(x, y)]; }

// The stored picture's sides for an orientation.
inline uint32_t StoredWidth(int orientation) { return orientation >= 5 ? kSceneHeight : kSceneWidth; }
inline uint32_t StoredHeight(int orientation) { return orientation >= 5 ? kSceneWidth : kSceneHeight; }

struct Place {
    uint32_t column, row;
};
// Where the stored picture keeps the scene's pixel (x, y):
//   1 row 0 at the top, column 0 at the left      5 row 0 at the left, column 0 at the top
//   2 row 0 at the top, column 0 at the right     6 row 0 at the right, column 0 at the top
//   3 row 0 at the bottom, column 0 at the right  7 row 0 at the right, column 0 at the bottom
//   4 row 0 at the bottom, column 0 at the left   8 row 0 at the left, column 0 at the bottom
inline Place StoredPlace(int orientation, uint32_t x, uint32_t y) {
    const uint32_t right = kSceneWidth - 1 - x, bottom = kSceneHeight - 1 - y;
    switch (orientation) {
    case 2:
        return {right, y};
    case 3:
        return {right, bottom};
    case 4:
        return {x, bottom};
    case 5:
        return {y, x};
    case 6:
        return {y, right};
    case 7:
        return {bottom, right};
    case 8:
        return {bottom, x};
    default:
        return {x, y};
    }
}

// RGB rows, top first, at the highest quality and without chroma subsampling.
inline fixtures::Bytes EncodeRgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    jpeg_compress_struct cinfo = {};
    jpeg_error_mgr errors = {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t{cinfo.next_scanline} * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    fixtures::Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// The scene stored for the orientation, with the orientation in its EXIF block (big-endian for
// the odd values, little-endian for the even ones).
inline fixtures::Bytes PhotoBytes(int orientation) {
    const uint32_t width = StoredWidth(orientation), height = StoredHeight(orientation);
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < kSceneHeight; ++y) {
        for (uint32_t x = 0; x < kSceneWidth; ++x) {
            const Place at = StoredPlace(orientation, x, y);
            const Rgb c = SceneAt(x, y);
            uint8_t* p = &rgb[(size_t{at.row} * width + at.column) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    fixtures::ExifLayout exif;
    exif.littleEndian = orientation % 2 == 0;
    exif.entries = {fixtures::ShortEntry(0x0112, static_cast<uint32_t>(orientation))};
    return fixtures::InsertAfterSoi(fixtures::WithoutSegments(EncodeRgb(width, height, rgb), 0xE0),
                                    fixtures::JpegSegment(0xE1, fixtures::ExifBody(exif)));
}

inline std::string Photo(int orientation) {
    const fixtures::Bytes bytes = PhotoBytes(orientation);
    return std::string(bytes.begin(), bytes.end());
}

// The picture's pixels as a viewer shows them, built from a stored decode by the table above: the
// reference the program's upright pictures are compared with. Blue, green, red, alpha, as decoded.
inline std::vector<uint8_t> UprightFromStored(int orientation, const std::vector<uint8_t>& storedBgra) {
    std::vector<uint8_t> upright(size_t{kSceneWidth} * kSceneHeight * 4);
    const uint32_t storedWidth = StoredWidth(orientation);
    for (uint32_t y = 0; y < kSceneHeight; ++y) {
        for (uint32_t x = 0; x < kSceneWidth; ++x) {
            const Place at = StoredPlace(orientation, x, y);
            const uint8_t* from = &storedBgra[(size_t{at.row} * storedWidth + at.column) * 4];
            uint8_t* to = &upright[(size_t{y} * kSceneWidth + x) * 4];
            for (int c = 0; c < 4; ++c) to[c] = from[c];
        }
    }
    return upright;
}

}  // namespace orientedjpeg
