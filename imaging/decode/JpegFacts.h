// What a JPEG file says about itself, read from its marker segments without decoding a pixel:
// the kind of frame, its size and colours, the JFIF density and, from the EXIF block, the
// orientation and resolution. Upload sites refuse photos for these as much as for their size.
//
// Pure C++; no Windows API. The walk stops at the first scan and never reads entropy-coded data;
// every length, count and offset is checked against the bytes there are, and nothing is
// allocated, so a file costs at most one pass over its header bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// The coding process of the frame, from its SOF marker's low two bits. Arithmetic coding and the
// hierarchical (differential) frames are flags beside it, as they combine with every process.
enum class JpegProcess {
    Unknown,             // no frame header before the first scan
    Baseline,            // SOF0
    ExtendedSequential,  // SOF1, SOF5, SOF9, SOF13
    Progressive,         // SOF2, SOF6, SOF10, SOF14
    Lossless,            // SOF3, SOF7, SOF11, SOF15
};

// What the components hold, as the JPEG library takes them: 1 component is grey; 3 are YCbCr (or
// RGB, which only an Adobe transform of 0 or the component ids tell apart); 4 are CMYK without an
// Adobe segment or with its transform 0, else YCCK (transform 2, and the library's guess for
// any other value).
enum class JpegColour { Unknown, Grey, YCbCrOrRgb, Cmyk, Ycck };

// The EXIF block as a whole. Damaged: an "Exif" APP1 whose TIFF header or first directory does
// not fit in it; none of its values is then taken.
enum class ExifState { Absent, Read, Damaged };

struct JfifDensity {
    bool present = false;  // a whole JFIF APP0 segment; a later one replaces an earlier, as in
                           // the JPEG library
    uint8_t units = 0;     // 0 only an aspect ratio, 1 dots per inch, 2 dots per centimetre
    uint16_t x = 0;
    uint16_t y = 0;
};

struct ExifRational {
    bool present = false;  // an entry of the right type and count, its value inside the block,
                           // and a denominator other than 0
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

struct JpegFacts {
    // Starts with SOI and has a frame header. The other fields hold what the walk read before it
    // stopped, so a file cut short after its EXIF block still gives its orientation.
    bool isJpeg = false;
    // The walk reached the first scan and every segment before it was whole.
    bool headersWhole = false;

    uint8_t frameMarker = 0;  // the SOF marker's second byte, 0xC0 to 0xCF
    JpegProcess process = JpegProcess::Unknown;
    bool arithmetic = false;    // SOF9 and above
    bool hierarchical = false;  // differential frames: SOF5-7, SOF13-15
    uint8_t precision = 0;      // bits per sample
    uint16_t width = 0;
    uint16_t height = 0;  // 0 when a DNL marker after the first scan gives it
    uint8_t components = 0;

    bool adobe = false;  // a whole Adobe APP14 segment; the last one counts, as in the library
    uint8_t adobeTransform = 0;
    JpegColour colour = JpegColour::Unknown;

    JfifDensity jfif;

    ExifState exif = ExifState::Absent;
    // From the first directory (IFD0) of the first EXIF block only. 1 to 8; 1 when the tag is
    // absent, of another type or count, out of range, or the block is damaged.
    int orientation = 1;
    ExifRational xResolution;
    ExifRational yResolution;
    uint16_t resolutionUnit = 2;  // as written (2 inch, 3 centimetre, 1 none); 2 when absent
};

// The walk gives up after this many markers (headersWhole stays false): far more than any real
// file has before its first scan (a camera's has about a dozen).
constexpr int kJpegFactsMaxMarkers = 4096;

JpegFacts ReadJpegFacts(const uint8_t* data, size_t size);

// Resolution in dots per inch, from one source or the one a reader shows.
enum class DpiSource { None, Jfif, Exif };
struct Dpi {
    DpiSource source = DpiSource::None;
    double x = 0;
    double y = 0;
};

// The JFIF density when its units are inches or centimetres and both densities are above 0.
Dpi JfifDpi(const JpegFacts& facts);
// The EXIF resolution when its unit is inches or centimetres and both values are present and
// above 0.
Dpi ExifDpi(const JpegFacts& facts);
// The DPI a reader shows: the JFIF density when it has a unit, else the EXIF resolution. Readers
// differ here: the JPEG library itself reports only the JFIF density, and readers built on it
// commonly turn to EXIF only when that has no unit, the order taken here; ImageMagick (6.9)
// takes the EXIF resolution whenever there is one. Encoders write JFIF as units 0, density 1:1
// unless told otherwise, so for most photos both show the camera's EXIF value; when the two
// sources disagree (DpiSourcesDisagree) what a site sees depends on its reader, and a repair
// should write both.
Dpi DotsPerInch(const JpegFacts& facts);
// Both sources give a resolution and they differ by half a dot per inch or more on either axis
// (118 dots per centimetre and 300 dots per inch agree).
bool DpiSourcesDisagree(const JpegFacts& facts);

}  // namespace imaging
