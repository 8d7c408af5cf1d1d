#pragma once
// What a JPEG file the program wrote must be: read back by libjpeg itself and by the program's own
// decoder alike, and how close its pixels are to the BMP file image it was made from.
#include "imaging/decode/PictureDecoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// A picture as RGB bytes, top row first; width 0 when it could not be read.
struct RgbPixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// libjpeg's own reading of the file.
inline RgbPixels ReadWithLibjpeg(const std::string& jpeg) {
    struct Errors {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };
    RgbPixels out;
    jpeg_decompress_struct cinfo = {};
    Errors errors = {};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
    errors.manager.output_message = [](j_common_ptr) {};
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return RgbPixels();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.rgb.resize(size_t{out.width} * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[size_t{cinfo.output_scanline} * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The program's own decoder's reading of the file.
inline RgbPixels ReadWithOwnDecoder(const std::string& bytes) {
    const imaging::DecodedPicture picture =
        imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    RgbPixels out;
    if (picture.status != imaging::DecodeStatus::Ok) return out;
    out.width = picture.width;
    out.height = picture.height;
    out.rgb.reserve(size_t{out.width} * out.height * 3);
    for (size_t i = 0; i < picture.bgra.size(); i += 4) {
        out.rgb.push_back(picture.bgra[i + 2]);
        out.rgb.push_back(picture.bgra[i + 1]);
        out.rgb.push_back(picture.bgra[i]);
    }
    return out;
}

// The peak signal-to-noise ratio of two pictures of one size, in dB; 0 when their sizes differ.
inline double Psnr(const RgbPixels& a, const RgbPixels& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
    double squares = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
        squares += d * d;
    }
    const double mse = squares / static_cast<double>(a.rgb.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace testsupport
