#pragma once
// Pictures the program writes as real JPEG files: a BMP file image of its own making encoded with
// libjpeg(-turbo), baseline, its resolution in the JFIF header, at the highest quality whose file
// fits a limit in kilobytes, or a window of them. No Windows calls: any thread.
#include <cstdint>
#include <string>

namespace imaging {

// The quality used without a limit, and the highest tried under one unless the file at it is
// below the minimum.
constexpr int kJpegTopQuality = 95;

// The file is made at the highest quality up to kJpegTopQuality whose file is at most
// maxKilobytes. When that file is below minKilobytes, and only then, the qualities up to 100 come
// in: the highest of them whose file fits the maximum, if it reaches the minimum. A file is never
// padded to reach a size. Without a minimum the qualities and bytes are those of the maximum alone.
struct JpegOptions {
    int64_t maxKilobytes = 0;  // 0 or less: no limit
    int64_t minKilobytes = 0;  // 0 or less: none
    int dpi = 300;             // dots per inch in the JFIF header; 0 or less: none (aspect 1:1)
};

enum class JpegStatus {
    Ok,
    NotABitmap,  // not a 24- or 32-bit uncompressed BMP file image with its pixels whole
    TooLarge,    // above the maximum even at the lowest quality
    TooSmall,    // below the minimum even at quality 100
    // No quality gives a file within the window: the highest one that fits the maximum is below
    // the minimum and the next one up is above the maximum (or the minimum is above the maximum).
    NoQualityInWindow,
    Failed,  // the library refused (memory)
};

struct JpegOutcome {
    JpegStatus status = JpegStatus::Failed;
    std::string bytes;  // the file, when Ok
    int quality = 0;    // the quality it was encoded at, when Ok
};

// Encodes the picture of a BMP file image (24 or 32 bits per pixel, BI_RGB, rows either way up;
// what the crop view's render writes) as a JPEG file.
JpegOutcome EncodeBmpAsJpeg(const std::string& bmp, const JpegOptions& options);
// Encodes pixels as they are: blue, green, red, rows top-down, stride bytes from one row to the
// next. The same file EncodeBmpAsJpeg makes of a BMP file image of these pixels.
JpegOutcome EncodeBgrAsJpeg(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                            const JpegOptions& options);
// The same picture at one quality (1 to 100), whatever its size.
JpegOutcome EncodeBmpAsJpegAt(const std::string& bmp, int quality, int dpi);

// Why an encoding gave no file, in the short Chinese a log or a message shows ("最高质量仍低于
// 14 KB"); empty for Ok. Every writer of JPEG files names its failures so.
std::string JpegFailureReason(JpegStatus status, const JpegOptions& options);

// Tests only: from now on every encoding runs out of memory (std::bad_alloc, as a real shortage
// throws it) once its file is made, or no longer.
void SimulateJpegEncoderOutOfMemoryForTests(bool fail);

// The DPI a JPEG file's JFIF header gives (X density with units of dots per inch); 0 when it has
// none.
int JfifDpi(const std::string& jpeg);

}  // namespace imaging
