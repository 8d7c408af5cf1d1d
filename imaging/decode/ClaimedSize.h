// The size a picture file's header claims, read without decoding anything: for the measure of a
// picture too large to decode, and for the formats the GDI+ measure reads (TIFF among them).
//
// Pure C++; no Windows API. Never trusts the data: every field is checked against the bytes
// there are, and nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

struct ClaimedSize {
    bool known = false;  // the header is whole and consistent as far as it was read
    // What the GDI+ measure reports for such a file: the first frame's size for a GIF, the first
    // directory entry's own picture for an icon or cursor, the first page for a TIFF.
    uint32_t width = 0;
    uint32_t height = 0;
    // The most pixels any picture the file claims would take when decoded: a GIF's logical screen
    // or frame, every picture of an icon's directory.
    uint64_t largestPixels = 0;
};

// BMP, JPEG (up to its first scan), PNG, GIF, ICO, CUR and TIFF; anything else is not known.
ClaimedSize ReadClaimedSize(const uint8_t* data, size_t size);

}  // namespace imaging
