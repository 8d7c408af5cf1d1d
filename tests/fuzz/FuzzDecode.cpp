// One libFuzzer target per format (QUILLMERE_FUZZ_FORMAT names it). Besides the sanitisers'
// findings, it aborts when the check, the full decode and a decode of picked rows disagree or a
// result is malformed, or a picture of one frame decodes at another size than its header claims.
#include "imaging/decode/ClaimedSize.h"
#include "imaging/decode/PictureDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Small limits keep each input fast; the cap logic itself is the same at any size.
imaging::DecodeLimits FuzzLimits() {
    imaging::DecodeLimits limits;
    limits.maxPixels = uint64_t{1} << 22;
    limits.maxSide = 8192;
    limits.maxWorkMemory = uint64_t{256} << 20;
    limits.maxCheckedPixels = uint64_t{1} << 24;
    limits.maxScanBlocks = uint64_t{1} << 22;
    return limits;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using imaging::PictureFormat;
    const PictureFormat format = imaging::DetectPictureFormat(data, size);
    // Icons and cursors share a decoder; the other formats keep to their own target.
    const PictureFormat wanted = PictureFormat::QUILLMERE_FUZZ_FORMAT;
    if (format != wanted && !(wanted == PictureFormat::Ico && format == PictureFormat::Cur)) return -1;

    static const imaging::DecodeLimits limits = FuzzLimits();
    const imaging::DecodedPicture picture = imaging::DecodePicture(data, size, limits);
    const imaging::DecodeStatus checked = imaging::CheckPictureDecodes(data, size, limits);
    if (picture.status != imaging::DecodeStatus::TooLarge && checked != picture.status)
        Fail("the check and the full decode disagree");
    if (picture.status == imaging::DecodeStatus::Ok) {
        if (picture.width == 0 || picture.height == 0) Fail("empty picture");
        if (uint64_t{picture.width} * picture.height > limits.maxPixels) Fail("cap exceeded");
        if (picture.bgra.size() != size_t{picture.width} * picture.height * 4) Fail("wrong pixel count");
    } else if (!picture.bgra.empty()) {
        Fail("pixels kept after a failure");
    }
    const imaging::ClaimedSize claim = imaging::ReadClaimedSize(data, size);
    const bool single = format == PictureFormat::Bmp || format == PictureFormat::Jpeg || format == PictureFormat::Png;
    if (single && picture.status == imaging::DecodeStatus::Ok &&
        (!claim.known || claim.width != picture.width || claim.height != picture.height))
        Fail("the header's claim is not the decoded size");

    // Every third row picked must be what the full decode holds in that row.
    const imaging::PickedRows picked = imaging::DecodePickedRows(
        data, size,
        [](uint32_t, uint32_t height) {
            std::vector<uint32_t> rows;
            for (uint32_t y = 1; y < height; y += 3) rows.push_back(y);
            return rows;
        },
        limits);
    if (picture.status != imaging::DecodeStatus::TooLarge && picked.status != picture.status)
        Fail("picked rows and the full decode disagree");
    if (picture.status == imaging::DecodeStatus::Ok && picked.status == imaging::DecodeStatus::Ok) {
        const size_t stride = size_t{picture.width} * 4;
        if (picked.bgra.size() != stride * picked.rows.size()) Fail("wrong picked pixel count");
        for (size_t i = 0; i < picked.rows.size(); ++i) {
            if (std::memcmp(&picked.bgra[stride * i], &picture.bgra[stride * picked.rows[i]], stride) != 0)
                Fail("a picked row differs from the full decode's");
        }
    }

    // A scaled JPEG decode fails where the full one fails, and its size is the least eighth of
    // the full one that holds the minimums, or the full size.
    if (format == PictureFormat::Jpeg) {
        const uint32_t minimums[][2] = {{1, 1}, {37, 23}, {400, 3}};
        for (const auto& m : minimums) {
            const imaging::DecodedPicture scaled = imaging::DecodeAtLeast(data, size, m[0], m[1], limits);
            if (picture.status != imaging::DecodeStatus::TooLarge && scaled.status != imaging::DecodeStatus::TooLarge &&
                scaled.status != picture.status)
                Fail("the scaled and the full decode disagree");
            if (scaled.status != imaging::DecodeStatus::Ok) {
                if (!scaled.bgra.empty()) Fail("scaled pixels kept after a failure");
                continue;
            }
            if (scaled.bgra.size() != size_t{scaled.width} * scaled.height * 4) Fail("wrong scaled pixel count");
            if (picture.status != imaging::DecodeStatus::Ok) continue;
            uint32_t eighths = 8;
            for (uint32_t n = 7; n >= 1; --n) {
                if ((uint64_t{picture.width} * n + 7) / 8 >= m[0] && (uint64_t{picture.height} * n + 7) / 8 >= m[1])
                    eighths = n;
            }
            if (scaled.width != (uint64_t{picture.width} * eighths + 7) / 8 ||
                scaled.height != (uint64_t{picture.height} * eighths + 7) / 8)
                Fail("the scaled size is not the least eighth that holds the minimums");
        }
    }
    return 0;
}
