#include "crop/OutputFormat.h"

#include "imaging/encode/JpegEncoder.h"

#include <new>

namespace {
imaging::JpegOptions OptionsOf(const OutputFormat& format);

// The file of an encoding, or why there is none.
OutputFile FromJpeg(imaging::JpegOutcome jpeg, const OutputFormat& format) {
    OutputFile file;
    if (jpeg.status == imaging::JpegStatus::Ok)
        file.bytes = std::move(jpeg.bytes);
    else
        file.failure = imaging::JpegFailureReason(jpeg.status, OptionsOf(format));
    return file;
}

imaging::JpegOptions OptionsOf(const OutputFormat& format) {
    imaging::JpegOptions options;
    options.maxKilobytes = format.maxKilobytes;
    options.minKilobytes = format.minKilobytes;
    options.dpi = format.dpi;
    return options;
}

OutputFile OutOfMemory() {
    OutputFile file;
    file.failure = "内存不足";
    return file;
}
}  // namespace

OutputFile MakeOutputFile(std::string bmp, const OutputFormat& format) {
    if (!format.jpeg || bmp.empty()) {
        OutputFile file;
        file.bytes = std::move(bmp);
        return file;
    }
    try {
        return FromJpeg(imaging::EncodeBmpAsJpeg(bmp, OptionsOf(format)), format);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

OutputFile MakeJpegFile(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                        const OutputFormat& format) {
    try {
        return FromJpeg(imaging::EncodeBgrAsJpeg(bgr, width, height, stride, OptionsOf(format)), format);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}
