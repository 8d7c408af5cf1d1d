#include "crop/OutputFormat.h"

#include "imaging/encode/JpegEncoder.h"

#include <new>

namespace {
// The file of an encoding, or why there is none.
OutputFile FromJpeg(imaging::JpegOutcome jpeg, const OutputFormat& format) {
    OutputFile file;
    switch (jpeg.status) {
    case imaging::JpegStatus::Ok:
        file.bytes = std::move(jpeg.bytes);
        break;
    case imaging::JpegStatus::TooLarge:
        file.failure = "最低质量仍超过 " + std::to_string(format.maxKilobytes) + " KB";
        break;
    case imaging::JpegStatus::TooSmall:
        file.failure = "最高质量仍低于 " + std::to_string(format.minKilobytes) + " KB";
        break;
    case imaging::JpegStatus::NoQualityInWindow:
        file.failure = "没有一种质量使文件在 " + std::to_string(format.minKilobytes) + "~" +
                       std::to_string(format.maxKilobytes) + " KB 之间";
        break;
    case imaging::JpegStatus::NotABitmap:
    case imaging::JpegStatus::Failed:
        file.failure = "无法编码为 JPEG";
        break;
    }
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
