#pragma once
// What "裁剪图片" and "修改分辨率" write: the BMP file image they make, or that picture as a JPEG
// file within a size limit at a DPI. The window thread reads the choice from the page's controls;
// the file is made on whichever thread holds the picture.
#include <cstdint>
#include <string>

struct OutputFormat {
    bool jpeg = false;         // 单选框_JPEG格式; otherwise the BMP file image as it is
    int64_t maxKilobytes = 0;  // 编辑框_大小限制; 0 or less: no limit
    int64_t minKilobytes = 0;  // the least a preset's site takes; 0 or less: none
    int dpi = 300;             // 编辑框_DPI
};

struct OutputFile {
    std::string bytes;
    std::string failure;  // why no file can be written, for the log and the message; empty when it can
};

// The file for the picture of a BMP file image. An empty picture (nothing was resampled) stays an
// empty file. Never throws: a shortage of memory is a failure with its reason.
OutputFile MakeOutputFile(std::string bmp, const OutputFormat& format);
// The JPEG file of pixels (blue, green, red, rows top-down) within the format's size at its DPI,
// as MakeOutputFile makes it of a BMP file image of those pixels. Never throws either.
OutputFile MakeJpegFile(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                        const OutputFormat& format);
