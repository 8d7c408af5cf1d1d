#include "imaging/decode/JpegFacts.h"

#include "imaging/decode/DecoderParts.h"

#include <cmath>
#include <cstring>

namespace imaging {
namespace {

using detail::ByteView;

uint16_t Be16(ByteView v, size_t at) { return static_cast<uint16_t>(v.U8(at) << 8 | v.U8(at + 1)); }

bool StartsWith(ByteView v, const char* text, size_t length) {
    return v.Has(0, length) && std::memcmp(v.data, text, length) == 0;
}

// A TIFF structure in either byte order; every read is at an offset the caller has checked.
class Tiff {
public:
    Tiff(ByteView block, bool little) : v_(block), little_(little) {}
    uint16_t U16(size_t at) const { return little_ ? v_.U16(at) : Be16(v_, at); }
    uint32_t U32(size_t at) const {
        return little_ ? v_.U32(at) : static_cast<uint32_t>(Be16(v_, at)) << 16 | Be16(v_, at + 2);
    }
    bool Has(uint64_t offset, uint64_t count) const { return v_.Has(offset, count); }

private:
    ByteView v_;
    bool little_;
};

enum TiffType : uint16_t { kShort = 3, kRational = 5 };

// A RATIONAL entry's value lies elsewhere in the block: two LONGs at the offset it holds.
ExifRational Rational(const Tiff& tiff, size_t entry) {
    ExifRational value;
    if (tiff.U16(entry + 2) != kRational || tiff.U32(entry + 4) != 1) return value;
    const uint32_t offset = tiff.U32(entry + 8);
    if (!tiff.Has(offset, 8)) return value;
    value.numerator = tiff.U32(offset);
    value.denominator = tiff.U32(offset + 4);
    value.present = value.denominator != 0;
    return value;
}

// A SHORT entry of count 1 keeps its value in the first two bytes of the value field, whatever
// the byte order; -1 for an entry of another type or count.
int Short(const Tiff& tiff, size_t entry) {
    if (tiff.U16(entry + 2) != kShort || tiff.U32(entry + 4) != 1) return -1;
    return tiff.U16(entry + 8);
}

// The TIFF structure after "Exif\0\0": its header, then IFD0's entries. The next directory and
// any sub-directory are not followed, so no offset can lead round in a loop.
ExifState ReadExif(ByteView block, JpegFacts& facts) {
    if (!block.Has(0, 8)) return ExifState::Damaged;
    const bool little = block.U8(0) == 'I' && block.U8(1) == 'I';
    if (!little && !(block.U8(0) == 'M' && block.U8(1) == 'M')) return ExifState::Damaged;
    const Tiff tiff(block, little);
    if (tiff.U16(2) != 42) return ExifState::Damaged;
    const uint32_t directory = tiff.U32(4);
    // An offset inside the header would read the header as a directory.
    if (directory < 8 || !tiff.Has(directory, 2)) return ExifState::Damaged;
    const uint32_t entries = tiff.U16(directory);
    if (!tiff.Has(uint64_t{directory} + 2, uint64_t{entries} * 12)) return ExifState::Damaged;

    bool orientationSeen = false, xSeen = false, ySeen = false, unitSeen = false;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = size_t{directory} + 2 + size_t{i} * 12;
        switch (tiff.U16(entry)) {
        case 0x0112:
            if (!orientationSeen) {
                orientationSeen = true;
                const int value = Short(tiff, entry);
                if (value >= 1 && value <= 8) facts.orientation = value;
            }
            break;
        case 0x011A:
            if (!xSeen) {
                xSeen = true;
                facts.xResolution = Rational(tiff, entry);
            }
            break;
        case 0x011B:
            if (!ySeen) {
                ySeen = true;
                facts.yResolution = Rational(tiff, entry);
            }
            break;
        case 0x0128:
            if (!unitSeen) {
                unitSeen = true;
                const int value = Short(tiff, entry);
                if (value >= 0) facts.resolutionUnit = static_cast<uint16_t>(value);
            }
            break;
        default:
            break;
        }
    }
    return ExifState::Read;
}

bool IsFrameMarker(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// P, Y, X, Nf, then three bytes per component.
bool ReadFrame(ByteView body, unsigned marker, JpegFacts& facts) {
    if (!body.Has(0, 6)) return false;
    const unsigned components = body.U8(5);
    if (components == 0 || !body.Has(6, 3 * components)) return false;
    facts.frameMarker = static_cast<uint8_t>(marker);
    static const JpegProcess kProcesses[4] = {JpegProcess::ExtendedSequential, JpegProcess::ExtendedSequential,
                                              JpegProcess::Progressive, JpegProcess::Lossless};
    facts.process = marker == 0xC0 ? JpegProcess::Baseline : kProcesses[marker & 3];
    facts.arithmetic = (marker & 8) != 0;
    facts.hierarchical = (marker & 4) != 0;
    facts.precision = body.U8(0);
    facts.height = Be16(body, 1);
    facts.width = Be16(body, 3);
    facts.components = static_cast<uint8_t>(components);
    return true;
}

JpegColour ColourOf(const JpegFacts& facts) {
    switch (facts.components) {
    case 1:
        return JpegColour::Grey;
    case 3:
        return JpegColour::YCbCrOrRgb;
    case 4:
        return facts.adobe && facts.adobeTransform != 0 ? JpegColour::Ycck : JpegColour::Cmyk;
    default:
        return JpegColour::Unknown;
    }
}

// The APPn segments that carry facts. JFIF and Adobe segments are taken as the JPEG library takes
// them, a later one replacing an earlier; of EXIF blocks only the first counts, as readers take it.
void ReadApplication(ByteView body, unsigned marker, JpegFacts& facts) {
    if (marker == 0xE0 && body.Has(0, 14) && StartsWith(body, "JFIF\0", 5)) {
        facts.jfif.present = true;
        facts.jfif.units = body.U8(7);
        facts.jfif.x = Be16(body, 8);
        facts.jfif.y = Be16(body, 10);
    } else if (marker == 0xE1 && facts.exif == ExifState::Absent && StartsWith(body, "Exif\0\0", 6)) {
        JpegFacts read = facts;
        read.exif = ReadExif(body.Sub(6, body.size - 6), read);
        // A damaged block gives none of its values, whatever was read before the damage showed.
        if (read.exif == ExifState::Read)
            facts = read;
        else
            facts.exif = ExifState::Damaged;
    } else if (marker == 0xEE && body.Has(0, 12) && StartsWith(body, "Adobe", 5)) {
        facts.adobe = true;
        facts.adobeTransform = body.U8(11);
    }
}

// Marker segments from SOI to the first SOS, passed over as the JPEG library passes them.
void Walk(ByteView v, JpegFacts& facts) {
    bool frame = false;
    size_t at = 2;
    for (int markers = 0; markers < kJpegFactsMaxMarkers; ++markers) {
        while (v.Has(at, 1) && v.U8(at) != 0xFF) ++at;  // stray bytes
        while (v.Has(at, 1) && v.U8(at) == 0xFF) ++at;  // fill bytes
        if (!v.Has(at, 1)) return;
        const unsigned marker = v.U8(at++);
        // FF 00 is stuffed data; TEM and RSTn stand without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0xD9) return;
        if (marker == 0xDA) {
            facts.headersWhole = frame;
            return;
        }
        if (!v.Has(at, 2)) return;
        size_t length = Be16(v, at);
        // The library skips an APPn, COM or DNL segment by its length, taking one below 2 as 2.
        if (length < 2 && ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC)) length = 2;
        if (length < 2 || !v.Has(at, length)) return;
        const ByteView body = v.Sub(at + 2, length - 2);
        if (IsFrameMarker(marker)) {
            if (frame || !ReadFrame(body, marker, facts)) return;
            frame = true;
        } else if (marker >= 0xE0 && marker <= 0xEF) {
            ReadApplication(body, marker, facts);
        }
        at += length;
    }
}

Dpi MakeDpi(DpiSource source, double x, double y, bool centimetres) {
    const double perInch = centimetres ? 2.54 : 1.0;
    return Dpi{source, x * perInch, y * perInch};
}

}  // namespace

JpegFacts ReadJpegFacts(const uint8_t* data, size_t size) {
    JpegFacts facts;
    const ByteView v{data, data == nullptr ? 0 : size};
    if (!v.Has(0, 2) || v.U8(0) != 0xFF || v.U8(1) != 0xD8) return facts;
    Walk(v, facts);
    facts.isJpeg = facts.frameMarker != 0;
    facts.colour = ColourOf(facts);
    return facts;
}

Dpi JfifDpi(const JpegFacts& facts) {
    const JfifDensity& d = facts.jfif;
    if (!d.present || (d.units != 1 && d.units != 2) || d.x == 0 || d.y == 0) return {};
    return MakeDpi(DpiSource::Jfif, d.x, d.y, d.units == 2);
}

Dpi ExifDpi(const JpegFacts& facts) {
    const ExifRational &x = facts.xResolution, &y = facts.yResolution;
    if (facts.exif != ExifState::Read || (facts.resolutionUnit != 2 && facts.resolutionUnit != 3)) return {};
    if (!x.present || !y.present || x.numerator == 0 || y.numerator == 0) return {};
    return MakeDpi(DpiSource::Exif, double(x.numerator) / x.denominator, double(y.numerator) / y.denominator,
                   facts.resolutionUnit == 3);
}

Dpi DotsPerInch(const JpegFacts& facts) {
    const Dpi jfif = JfifDpi(facts);
    return jfif.source != DpiSource::None ? jfif : ExifDpi(facts);
}

bool DpiSourcesDisagree(const JpegFacts& facts) {
    const Dpi jfif = JfifDpi(facts), exif = ExifDpi(facts);
    if (jfif.source == DpiSource::None || exif.source == DpiSource::None) return false;
    return std::fabs(jfif.x - exif.x) >= 0.5 || std::fabs(jfif.y - exif.y) >= 0.5;
}

}  // namespace imaging
