#pragma once
// The batch resize's own road from a picture file to the picture it stores: one decode that keeps
// only the rows the mapping samples, and the nearest-sample mapping of PixelGrid::ScaleNearest
// applied straight to them (transparent pixels laid over white), giving the resized pixels; the
// page's output choice then writes them as the 24-bit BMP file image 新位图操作类::ToBmpBytes lays
// out for a Create(width, height, 24) picture, or as a JPEG file. For every picture that decodes
// and shows as stored, the BMP's bytes equal those of ResamplePicture in mode 0, without the GDI+
// loads, the OLE round trip, the temporary BMP file and the pixel-by-pixel traffic.
//
// The target is the picture as a viewer shows it: a JPEG with an EXIF orientation is mapped as if
// decoded, turned upright (OrientUpright) and then sampled, so a phone's sideways-stored photo
// comes out upright. The output carries no orientation of its own.
//
// Threads: any, any number at once; it touches nothing shared.
#include "imaging/BitmapObject.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ResizeStatus {
    Done,
    Undecodable,     // no picture in the bytes (or none that can be held)
    TargetTooSmall,  // a side below 1
    TargetTooLarge,  // beyond what a BMP file image holds, or the memory for it
};

// The resized picture: blue, green, red, rows top-down, width * 3 bytes each.
struct ResizedPixels {
    ResizeStatus status = ResizeStatus::Undecodable;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;  // when Done
};

ResizedPixels ResizeToPixels(const std::string& fileBytes, int32_t width, int32_t height);

// The pixels as a 24-bit BMP file image; empty when its memory cannot be had.
ByteString BmpFileOf(const ResizedPixels& pixels);

struct ResizeOutcome {
    ResizeStatus status = ResizeStatus::Undecodable;
    ByteString bmp;  // the BMP file image when Done, empty otherwise
};

// ResizeToPixels written as BmpFileOf writes them.
ResizeOutcome ResizeDirect(const std::string& fileBytes, int32_t width, int32_t height);
