// Little-endian fields of BMP headers, read and written in place. The caller checks the length.
#pragma once
#include <cstdint>

namespace bitmap_bytes {

inline void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t Read32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// The 54 bytes that open a BMP file image without a colour table: "BM", the whole length, the
// pixels at 54; then the info header of an uncompressed picture with its rows bottom-up (a
// positive height), one plane, and every field after biSizeImage 0.
inline void PutHeaders(uint8_t* at, uint32_t fileSize, int32_t width, int32_t height, uint16_t bitCount,
                       uint32_t imageSize) {
    at[0] = 'B';
    at[1] = 'M';
    Put32(at + 2, fileSize);
    Put32(at + 6, 0);
    Put32(at + 10, kHeadersSize);
    uint8_t* info = at + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<uint32_t>(width));
    Put32(info + 8, static_cast<uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, bitCount);
    Put32(info + 16, 0);
    Put32(info + 20, imageSize);
    for (int field = 24; field < 40; field += 4) Put32(info + field, 0);
}

}  // namespace bitmap_bytes
