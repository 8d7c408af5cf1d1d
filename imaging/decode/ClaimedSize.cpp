/*
 * Reads the width and height a picture file's header claims, for BMP, JPEG, PNG, GIF, ICO/CUR and
 * TIFF, without decoding any pixels. ReadClaimedSize picks one parser from DetectPictureFormat's
 * answer and sends any unrecognised file to the TIFF parser. Each parser checks every offset with
 * ByteView::Has before reading it. On the first inconsistency a parser returns a default
 * ClaimedSize, whose known is false. Success ends in Claim; the GIF and icon parsers then raise
 * largestPixels above width times height.
 */
#include "imaging/decode/ClaimedSize.h"

#include "imaging/decode/DecoderParts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace imaging {
namespace {

using detail::ByteView;

// ByteView reads little-endian, so PNG, JPEG and big-endian TIFF fields go through these
// big-endian readers.
uint16_t Be16(ByteView v, size_t at) { return static_cast<uint16_t>(v.U8(at) << 8 | v.U8(at + 1)); }
uint32_t Be32(ByteView v, size_t at) { return uint32_t{Be16(v, at)} << 16 | Be16(v, at + 2); }

// A zero side leaves the result unknown. The product is taken in 64 bits, so even two sides of
// 0x7FFFFFFF cannot overflow.
ClaimedSize Claim(uint32_t width, uint32_t height) {
    ClaimedSize claim;
    if (width == 0 || height == 0) return claim;
    claim.known = true;
    claim.width = width;
    claim.height = height;
    claim.largestPixels = uint64_t{width} * height;
    return claim;
}

// This is the reflected CRC-32 that PNG uses, with polynomial 0xEDB88320. The 256-entry table is
// built once, on the first call.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The first chunk must be a whole, well-formed IHDR, as the PNG library insists.
ClaimedSize Png(ByteView v) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes cover the 8-byte signature, the chunk length and type (4 each), IHDR's 13 data
    // bytes and its 4-byte CRC.
    if (!v.Has(0, 33) || std::memcmp(v.data, kSignature, 8) != 0) return {};
    if (Be32(v, 8) != 13 || std::memcmp(v.data + 12, "IHDR", 4) != 0) return {};
    // The CRC covers the chunk type and data, which are 17 bytes from offset 12, and is stored at
    // offset 29.
    if (Crc32(v.data + 12, 17) != Be32(v, 29)) return {};
    const uint32_t width = Be32(v, 16), height = Be32(v, 20);
    // PNG caps each side at 2^31 - 1.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return {};
    const unsigned depth = v.U8(24), type = v.U8(25);
    const bool depthFits = (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
    // Byte 26 (compression) and byte 27 (filter) must be 0, and byte 28 (interlace) must be 0 or
    // 1.
    if (!depthFits || v.U8(26) != 0 || v.U8(27) != 0 || v.U8(28) > 1) return {};
    return Claim(width, height);
}

// Markers up to the first scan, as the JPEG library reads them; its frame header gives the size.
ClaimedSize Jpeg(ByteView v) {
    if (!v.Has(0, 2) || v.U8(0) != 0xFF || v.U8(1) != 0xD8) return {};
    ClaimedSize frame;
    size_t at = 2;
    for (;;) {
        while (v.Has(at, 1) && v.U8(at) != 0xFF) ++at;  // stray bytes, which the library passes over
        while (v.Has(at, 1) && v.U8(at) == 0xFF) ++at;  // fill bytes
        if (!v.Has(at, 1)) return {};
        const unsigned marker = v.U8(at++);
        // FF 00 is stuffed data the library passes over; these others stand without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        // A second SOI, or an EOI before any scan, leaves the size unknown.
        if (marker == 0xD8 || marker == 0xD9) return {};
        if (!v.Has(at, 2)) return {};
        // The length counts its own two bytes, so adding it to at (which points at the length)
        // reaches the next marker. A length of 2 is an empty segment.
        size_t length = Be16(v, at);
        // The library skips a segment it only passes over by its length, taking one below 2 as 2.
        const bool passedOver = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
        if (length < 2 && passedOver) length = 2;
        if (length < 2 || !v.Has(at, length)) return {};
        const bool sof = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
        if (sof) {
            // A second frame header is refused. The frame header holds length(2), precision(1),
            // height(2), width(2), a component count(1), then 3 bytes per component, so 3
            // components need a length of 17.
            if (frame.known || length < 8) return {};
            const unsigned components = v.U8(at + 7);
            // Only 8-bit precision is accepted.
            if (v.U8(at + 2) != 8 || components == 0 || components > 10 || length != 8 + 3 * components) return {};
            const uint32_t width = Be16(v, at + 5), height = Be16(v, at + 3);
            // A height of 0 waits for a DNL marker, which the library does not take; nor a side
            // beyond its 65500.
            if (width > 65500 || height > 65500) return {};
            frame = Claim(width, height);
            if (!frame.known) return {};
        } else if (marker == 0xDA) {
            return frame;  // unknown when no frame came first
        } else if (!(marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDC || marker == 0xDD ||
                     (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) {
            return {};  // a frame kind or marker the library refuses
        }
        at += length;
    }
}

// A DIB's header: the file's own, or an icon's, whose height counts its AND mask too.
ClaimedSize Dib(ByteView v, size_t at, bool inIcon) {
    // A 12-byte core header stores unsigned 16-bit sides. Headers of 40 to 124 bytes store signed
    // 32-bit sides, and the width must be positive.
    if (!v.Has(at, 4)) return {};
    const uint32_t headerSize = v.U32(at);
    uint32_t width = 0;
    int64_t height = 0;
    unsigned bpp = 0;
    if (headerSize == 12) {
        if (!v.Has(at, 12)) return {};
        width = v.U16(at + 4);
        height = v.U16(at + 6);
        bpp = v.U16(at + 10);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (!v.Has(at, 16)) return {};
        const int32_t signedWidth = v.I32(at + 4);
        if (signedWidth <= 0) return {};
        width = static_cast<uint32_t>(signedWidth);
        height = v.I32(at + 8);
        bpp = v.U16(at + 14);
    } else {
        return {};
    }
    // A negative height marks top-down rows. Holding it in int64_t lets INT32_MIN be negated
    // without overflow.
    if (height < 0) height = -height;
    // An icon's height counts the AND mask too, so a stored 64 becomes 32.
    if (inIcon) height /= 2;
    if (height > UINT32_MAX) return {};
    // A bit depth of 0 passes, along with the usual depths.
    if (!(bpp == 0 || bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) return {};
    return Claim(width, static_cast<uint32_t>(height));
}

ClaimedSize Bmp(ByteView v) {
    if (!v.Has(0, 14) || v.U8(0) != 'B' || v.U8(1) != 'M') return {};
    return Dib(v, 14, false);
}

// The first frame gives the measure; the logical screen may be larger than any frame.
ClaimedSize Gif(ByteView v) {
    // The 13-byte header is "GIF87a" or "GIF89a", the screen width and height, flags, background
    // index and aspect ratio.
    if (!v.Has(0, 13) || std::memcmp(v.data, "GIF8", 4) != 0 || (v.U8(4) != '7' && v.U8(4) != '9') || v.U8(5) != 'a')
        return {};
    const uint64_t screen = uint64_t{v.U16(6)} * v.U16(8);
    size_t at = 13;
    // The global table takes 3 * 2^(n+1) bytes; for n = 7 that is 768. An offset past the end is
    // caught by the next Has.
    if (v.U8(10) & 0x80) at += size_t{3} << ((v.U8(10) & 7) + 1);
    for (;;) {
        if (!v.Has(at, 1)) return {};
        const unsigned introducer = v.U8(at++);
        // 0x2C starts the image descriptor and 0x21 an extension. Anything else, the trailer
        // included, leaves the size unknown.
        if (introducer == 0x2C) break;
        if (introducer != 0x21 || !v.Has(at, 1)) return {};
        ++at;  // the extension's label
        for (;;) {
            if (!v.Has(at, 1)) return {};
            const size_t length = v.U8(at++);
            if (length == 0) break;
            // Sub-blocks are skipped by their length byte until a zero-length terminator.
            at += length;
        }
    }
    if (!v.Has(at, 9)) return {};
    const uint32_t left = v.U16(at), top = v.U16(at + 2);
    ClaimedSize claim = Claim(v.U16(at + 4), v.U16(at + 6));
    if (!claim.known) return {};
    // The area is the larger of the screen and the span to the frame's far corner. With a 10x10
    // screen and a 20x20 frame at (5,5), that is max(100, 25*25) = 625.
    claim.largestPixels = std::max(screen, uint64_t{left + claim.width} * (top + claim.height));
    return claim;
}

ClaimedSize IconPicture(ByteView v, uint64_t offset, uint64_t bytes) {
    // An empty entry, or one starting past the end, is unknown. An entry running past the end is
    // cut to the bytes that remain.
    if (bytes == 0 || offset >= v.size) return {};
    const ByteView picture =
        v.Sub(static_cast<size_t>(offset), static_cast<size_t>(std::min<uint64_t>(bytes, v.size - offset)));
    // Two signature bytes are enough to choose PNG. Anything else is read as a DIB whose height is
    // halved.
    if (picture.Has(0, 4) && picture.U8(0) == 0x89 && picture.U8(1) == 'P') return Png(picture);
    return Dib(picture, 0, true);
}

// Each picture's own header gives its size, whatever the directory says.
ClaimedSize Icon(ByteView v) {
    // The 6-byte header is a reserved 0, a type of 1 (icon) or 2 (cursor), and the entry count.
    // Each 16-byte entry holds the picture's byte count at +8 and its offset at +12.
    if (!v.Has(0, 6) || v.U16(0) != 0 || (v.U16(2) != 1 && v.U16(2) != 2)) return {};
    const uint32_t count = v.U16(4);
    if (count == 0 || !v.Has(6, uint64_t{count} * 16)) return {};
    ClaimedSize claim;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t{i} * 16;
        const ClaimedSize picture = IconPicture(v, v.U32(entry + 12), v.U32(entry + 8));
        // The first entry must be readable and alone sets width and height. Later entries only
        // raise largestPixels, and unreadable ones are ignored.
        if (i == 0) {
            if (!picture.known) return {};
            claim = picture;
        } else if (picture.known) {
            claim.largestPixels = std::max(claim.largestPixels, picture.largestPixels);
        }
    }
    return claim;
}

// The first page's ImageWidth and ImageLength.
ClaimedSize Tiff(ByteView v) {
    if (!v.Has(0, 8)) return {};
    // "II" means little-endian and "MM" big-endian; the lambdas below read in the chosen order.
    const bool little = v.U8(0) == 'I' && v.U8(1) == 'I';
    if (!little && !(v.U8(0) == 'M' && v.U8(1) == 'M')) return {};
    auto u16 = [&](size_t at) { return little ? v.U16(at) : Be16(v, at); };
    auto u32 = [&](size_t at) { return little ? v.U32(at) : Be32(v, at); };
    if (u16(2) != 42) return {};
    // Bytes 4 to 7 give the offset of the first directory.
    const uint64_t directory = u32(4);
    if (!v.Has(directory, 2)) return {};
    const uint32_t entries = u16(static_cast<size_t>(directory));
    // Each 12-byte entry holds tag(2), type(2), count(4) and value(4). A SHORT (type 3) sits in
    // the value's first two bytes.
    if (!v.Has(directory + 2, uint64_t{entries} * 12)) return {};
    uint32_t width = 0, height = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = static_cast<size_t>(directory) + 2 + size_t{i} * 12;
        const unsigned tag = u16(entry), type = u16(entry + 2);
        // Tag 256 is the width and 257 the height. A repeated tag overwrites the earlier one, and
        // a missing one stays 0, so Claim returns unknown.
        if ((tag != 256 && tag != 257) || u32(entry + 4) == 0) continue;
        uint32_t value = 0;
        if (type == 3)
            value = u16(entry + 8);
        else if (type == 4)
            value = u32(entry + 8);
        else
            return {};
        (tag == 256 ? width : height) = value;
    }
    return Claim(width, height);
}

}  // namespace

ClaimedSize ReadClaimedSize(const uint8_t* data, size_t size) {
    // A null pointer is read as zero bytes, whatever size says.
    const ByteView v{data, data == nullptr ? 0 : size};
    if (!v.Has(0, 4)) return {};
    switch (DetectPictureFormat(data, size)) {
    case PictureFormat::Bmp:
        return Bmp(v);
    case PictureFormat::Jpeg:
        return Jpeg(v);
    case PictureFormat::Png:
        return Png(v);
    case PictureFormat::Ico:
    case PictureFormat::Cur:
        return Icon(v);
    case PictureFormat::Gif:
        return Gif(v);
    case PictureFormat::Pcx:
        return {};
    case PictureFormat::Unknown:
        break;
    }
    // PCX claims nothing. An unknown format still gets the TIFF parser, which rejects files
    // without a TIFF byte-order mark and 42.
    return Tiff(v);
}

}  // namespace imaging
