#include "crop/OutputFormat.h"

#include "imaging/encode/JpegEncoder.h"

#include <new>

OutputFile MakeOutputFile(std::string bmp, const OutputFormat& format) {
    OutputFile file;
    if (!format.jpeg || bmp.empty()) {
        file.bytes = std::move(bmp);
        return file;
    }
    imaging::JpegOptions options;
    options.maxKilobytes = format.maxKilobytes;
    options.dpi = format.dpi;
    imaging::JpegOutcome jpeg;
    try {
        jpeg = imaging::EncodeBmpAsJpeg(bmp, options);
    } catch (const std::bad_alloc&) {
        file.failure = "内存不足";
        return file;
    }
    switch (jpeg.status) {
    case imaging::JpegStatus::Ok:
        file.bytes = std::move(jpeg.bytes);
        break;
    case imaging::JpegStatus::TooLarge:
        file.failure = "最低质量仍超过 " + std::to_string(format.maxKilobytes) + " KB";
        break;
    case imaging::JpegStatus::NotABitmap:
    case imaging::JpegStatus::Failed:
        file.failure = "无法编码为 JPEG";
        break;
    }
    return file;
}
