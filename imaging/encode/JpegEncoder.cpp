// libjpeg reports errors by calling error_exit, which here longjmps back into Encode. Encode keeps
// nothing on its own stack that needs destroying: the compressor and the output belong to the
// writer object, so the jump leaks nothing.
#include "imaging/encode/JpegEncoder.h"

#include "imaging/BitmapByteOrder.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging {
namespace {

std::atomic<bool> g_simulateOutOfMemory{false};

// Pixels to encode: blue, green, red, the top row first.
struct BgrPicture {
    uint32_t width = 0, height = 0;
    const uint8_t* rows = nullptr;
    size_t stride = 0;
    std::vector<uint8_t> owned;  // the rows, when read out of a BMP file image
};

// The pixels of a BMP file image as BGR rows, top first; false when the image is not one this
// program writes or does not hold its rows whole.
bool ReadBitmap(const std::string& bmp, BgrPicture& picture) {
    using bitmap_bytes::Read16;
    using bitmap_bytes::Read32;
    if (bmp.size() < bitmap_bytes::kHeadersSize || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const auto* at = reinterpret_cast<const uint8_t*>(bmp.data());
    const uint32_t offset = Read32(at + 10);
    const uint8_t* info = at + bitmap_bytes::kFileHeaderSize;
    if (Read32(info) < bitmap_bytes::kInfoHeaderSize) return false;
    const int32_t width = static_cast<int32_t>(Read32(info + 4));
    const int32_t signedHeight = static_cast<int32_t>(Read32(info + 8));
    const uint16_t bits = Read16(info + 14);
    if (width <= 0 || signedHeight == 0 || signedHeight == std::numeric_limits<int32_t>::min()) return false;
    if ((bits != 24 && bits != 32) || Read32(info + 16) != 0 /* BI_RGB */) return false;
    // JPEG sides stop at 65500.
    const uint32_t height = static_cast<uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight);
    if (static_cast<uint32_t>(width) > 65500 || height > 65500) return false;
    const uint64_t stride = ((uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32) * 4;
    if (offset < bitmap_bytes::kHeadersSize || offset > bmp.size() || (bmp.size() - offset) / stride < height)
        return false;
    picture.width = static_cast<uint32_t>(width);
    picture.height = height;
    picture.stride = size_t{picture.width} * 3;
    try {
        picture.owned.resize(picture.stride * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint32_t step = bits / 8;
    for (uint32_t y = 0; y < height; ++y) {
        // A positive height stores the bottom row first.
        const uint32_t stored = signedHeight > 0 ? height - 1 - y : y;
        const uint8_t* from = at + offset + stride * stored;
        uint8_t* to = &picture.owned[picture.stride * y];
        for (uint32_t x = 0; x < picture.width; ++x, from += step, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    picture.rows = picture.owned.data();
    return true;
}

class JpegWriter {
public:
    explicit JpegWriter(const BgrPicture& picture) : picture_(picture) {
        cinfo_.err = jpeg_std_error(&errors_.manager);
        cinfo_.client_data = this;  // kept by jpeg_create_compress, read by the error handler
        errors_.manager.error_exit = &JpegWriter::OnError;
        errors_.manager.output_message = [](j_common_ptr) {};
    }
    ~JpegWriter() {
        if (created_) jpeg_destroy_compress(&cinfo_);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // The file at this quality, or false when the library refused; the compressor is made ready
    // for the next call either way.
    bool Encode(int quality, int dpi, std::string& out) {
        if (setjmp(jump_) != 0) {
            jpeg_abort_compress(&cinfo_);
            return false;
        }
        if (!created_) {
            created_ = true;  // destroying a half-created compressor is safe
            jpeg_create_compress(&cinfo_);
        }
        output_.clear();
        destination_.init_destination = &JpegWriter::OnStart;
        destination_.empty_output_buffer = &JpegWriter::OnFull;
        destination_.term_destination = &JpegWriter::OnEnd;
        cinfo_.dest = &destination_;

        cinfo_.image_width = picture_.width;
        cinfo_.image_height = picture_.height;
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_EXT_BGR;  // the pixels as they come, converted by the library
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, quality, TRUE);  // baseline tables
        cinfo_.optimize_coding = TRUE;             // smaller, still baseline
        cinfo_.write_JFIF_header = TRUE;
        const int density = std::min(dpi, 65535);
        cinfo_.density_unit = density > 0 ? 1 : 0;
        cinfo_.X_density = static_cast<UINT16>(density > 0 ? density : 1);
        cinfo_.Y_density = cinfo_.X_density;
        jpeg_start_compress(&cinfo_, TRUE);
        while (cinfo_.next_scanline < cinfo_.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(picture_.rows + picture_.stride * cinfo_.next_scanline);
            jpeg_write_scanlines(&cinfo_, &row, 1);
        }
        jpeg_finish_compress(&cinfo_);
        if (g_simulateOutOfMemory) throw std::bad_alloc();
        out.assign(reinterpret_cast<const char*>(output_.data()), output_.size());
        return true;
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    struct ErrorManager {
        jpeg_error_mgr manager;
    };
    static JpegWriter& Of(j_compress_ptr cinfo) { return *static_cast<JpegWriter*>(cinfo->client_data); }
    static void OnError(j_common_ptr cinfo) { std::longjmp(static_cast<JpegWriter*>(cinfo->client_data)->jump_, 1); }
    // The output grows by chunks; what libjpeg has not filled is cut off at the end.
    static void OnStart(j_compress_ptr cinfo) {
        JpegWriter& self = Of(cinfo);
        self.Grow(cinfo, 0);
    }
    static boolean OnFull(j_compress_ptr cinfo) {
        JpegWriter& self = Of(cinfo);
        self.Grow(cinfo, self.output_.size());
        return TRUE;
    }
    static void OnEnd(j_compress_ptr cinfo) {
        JpegWriter& self = Of(cinfo);
        self.output_.resize(self.output_.size() - cinfo->dest->free_in_buffer);
    }
    void Grow(j_compress_ptr cinfo, size_t used) {
        try {
            output_.resize(used + kChunk);
        } catch (const std::bad_alloc&) {
            ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        }
        cinfo->dest->next_output_byte = output_.data() + used;
        cinfo->dest->free_in_buffer = kChunk;
    }

    const BgrPicture& picture_;
    jpeg_compress_struct cinfo_ = {};
    ErrorManager errors_ = {};
    jpeg_destination_mgr destination_ = {};
    std::vector<uint8_t> output_;
    std::jmp_buf jump_;
    bool created_ = false;
};

// The picture at one quality: Ok with its file, or Failed when the library refused.
JpegOutcome EncodeAt(JpegWriter& writer, int quality, int dpi) {
    JpegOutcome outcome;
    if (writer.Encode(quality, dpi, outcome.bytes)) {
        outcome.status = JpegStatus::Ok;
        outcome.quality = quality;
    }
    return outcome;
}

JpegOutcome WithStatus(JpegStatus status) {
    JpegOutcome outcome;
    outcome.status = status;
    return outcome;
}

// The highest quality from low to high whose file is at most `limit` bytes, or `none` when no
// quality there gives one. The file grows with the quality, so a halving search finds it.
JpegOutcome HighestFitting(JpegWriter& writer, int low, int high, uint64_t limit, int dpi, JpegOutcome none) {
    JpegOutcome best = std::move(none);
    while (low <= high) {
        JpegOutcome candidate = EncodeAt(writer, low + (high - low) / 2, dpi);
        if (candidate.status != JpegStatus::Ok) return candidate;
        if (candidate.bytes.size() <= limit) {
            low = candidate.quality + 1;
            best = std::move(candidate);
        } else {
            high = candidate.quality - 1;
        }
    }
    return best;
}

// The highest quality up to the top whose file fits the maximum. Only when that file is below the
// minimum do the qualities above the top come in, the highest of them that fits the maximum; a
// file is never padded to reach a size.
JpegOutcome EncodeWithin(const BgrPicture& picture, const JpegOptions& options) {
    JpegWriter writer(picture);
    const uint64_t most = options.maxKilobytes > 0 ? static_cast<uint64_t>(options.maxKilobytes) * 1024 : 0;
    const uint64_t least = options.minKilobytes > 0 ? static_cast<uint64_t>(options.minKilobytes) * 1024 : 0;
    if (most > 0 && least > most) return WithStatus(JpegStatus::NoQualityInWindow);
    JpegOutcome best = EncodeAt(writer, kJpegTopQuality, options.dpi);
    if (best.status != JpegStatus::Ok) return best;
    if (most > 0 && best.bytes.size() > most) {
        best = HighestFitting(writer, 1, kJpegTopQuality - 1, most, options.dpi, WithStatus(JpegStatus::TooLarge));
        if (best.status != JpegStatus::Ok) return best;
    }
    if (best.bytes.size() >= least) return best;
    // The next quality up was above the maximum: the window lies between two qualities' files.
    if (best.quality < kJpegTopQuality) return WithStatus(JpegStatus::NoQualityInWindow);
    JpegOutcome full = EncodeAt(writer, 100, options.dpi);
    if (full.status != JpegStatus::Ok) return full;
    if (full.bytes.size() < least) return WithStatus(JpegStatus::TooSmall);
    if (most == 0 || full.bytes.size() <= most) return full;
    best = HighestFitting(writer, kJpegTopQuality + 1, 99, most, options.dpi, std::move(best));
    if (best.status != JpegStatus::Ok || best.bytes.size() >= least) return best;
    return WithStatus(JpegStatus::NoQualityInWindow);
}

}  // namespace

JpegOutcome EncodeBmpAsJpeg(const std::string& bmp, const JpegOptions& options) {
    BgrPicture picture;
    if (!ReadBitmap(bmp, picture)) return WithStatus(JpegStatus::NotABitmap);
    return EncodeWithin(picture, options);
}

JpegOutcome EncodeBgrAsJpeg(const uint8_t* bgr, uint32_t width, uint32_t height, size_t stride,
                            const JpegOptions& options) {
    // JPEG sides stop at 65500.
    if (bgr == nullptr || width == 0 || height == 0 || width > 65500 || height > 65500 || stride < size_t{width} * 3)
        return WithStatus(JpegStatus::NotABitmap);
    BgrPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rows = bgr;
    picture.stride = stride;
    return EncodeWithin(picture, options);
}

JpegOutcome EncodeBmpAsJpegAt(const std::string& bmp, int quality, int dpi) {
    BgrPicture picture;
    if (!ReadBitmap(bmp, picture)) return WithStatus(JpegStatus::NotABitmap);
    JpegWriter writer(picture);
    return EncodeAt(writer, std::clamp(quality, 1, 100), dpi);
}

std::string JpegFailureReason(JpegStatus status, const JpegOptions& options) {
    switch (status) {
    case JpegStatus::Ok:
        return {};
    case JpegStatus::TooLarge:
        return "最低质量仍超过 " + std::to_string(options.maxKilobytes) + " KB";
    case JpegStatus::TooSmall:
        return "最高质量仍低于 " + std::to_string(options.minKilobytes) + " KB";
    case JpegStatus::NoQualityInWindow:
        return "没有一种质量使文件在 " + std::to_string(options.minKilobytes) + "~" +
               std::to_string(options.maxKilobytes) + " KB 之间";
    case JpegStatus::NotABitmap:
    case JpegStatus::Failed:
        break;
    }
    return "无法编码为 JPEG";
}

void SimulateJpegEncoderOutOfMemoryForTests(bool fail) { g_simulateOutOfMemory = fail; }

int JfifDpi(const std::string& jpeg) {
    // SOI, then the APP0 segment "JFIF\0": version (2), units (1), X density (2), Y density (2).
    if (jpeg.size() < 20 || static_cast<uint8_t>(jpeg[0]) != 0xFF || static_cast<uint8_t>(jpeg[1]) != 0xD8) return 0;
    if (static_cast<uint8_t>(jpeg[2]) != 0xFF || static_cast<uint8_t>(jpeg[3]) != 0xE0) return 0;
    if (jpeg.compare(6, 5, std::string("JFIF\0", 5)) != 0 || jpeg[13] != 1) return 0;
    return (static_cast<uint8_t>(jpeg[14]) << 8) | static_cast<uint8_t>(jpeg[15]);
}

}  // namespace imaging
