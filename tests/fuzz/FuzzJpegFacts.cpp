// libFuzzer target for ReadJpegFacts and the turn of pixels upright. Besides the sanitisers'
// findings, it aborts when the facts contradict themselves or the size the header check claims,
// or when a turned picture disagrees with the map back to stored pixels or does not turn back.
#include "imaging/decode/ClaimedSize.h"
#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/Orientation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

void CheckFacts(const uint8_t* data, size_t size, const imaging::JpegFacts& f) {
    using imaging::ExifState;
    if (f.orientation < 1 || f.orientation > 8) Fail("orientation out of range");
    if (f.isJpeg != (f.frameMarker != 0) || (f.headersWhole && !f.isJpeg)) Fail("isJpeg disagrees with the frame");
    if (f.exif != ExifState::Read &&
        (f.orientation != 1 || f.xResolution.present || f.yResolution.present || f.resolutionUnit != 2))
        Fail("values from an EXIF block that was not read");
    if ((f.xResolution.present && f.xResolution.denominator == 0) ||
        (f.yResolution.present && f.yResolution.denominator == 0))
        Fail("a resolution with denominator 0");
    if (!f.isJpeg && f.colour != imaging::JpegColour::Unknown) Fail("a colour without a frame");
    const imaging::Dpi dpi = imaging::DotsPerInch(f);
    if (dpi.source != imaging::DpiSource::None &&
        !(std::isfinite(dpi.x) && std::isfinite(dpi.y) && dpi.x > 0 && dpi.y > 0))
        Fail("a DPI that is not a positive number");
    // The header check walks the same segments more strictly: what it knows, the facts know,
    // unless there are more markers than the facts read (each takes two bytes at least).
    const imaging::ClaimedSize claim = imaging::ReadClaimedSize(data, size);
    if (claim.known && size < 2 * size_t{imaging::kJpegFactsMaxMarkers} &&
        imaging::DetectPictureFormat(data, size) == imaging::PictureFormat::Jpeg &&
        (!f.isJpeg || !f.headersWhole || f.width != claim.width || f.height != claim.height))
        Fail("the facts disagree with the claimed size");
}

// A picture of at most 8 x 8 from the input's bytes, turned by an orientation taken from the
// facts when they have one, else from the input (values outside 1 to 8 included).
void CheckTurn(const uint8_t* data, size_t size, const imaging::JpegFacts& f) {
    if (size < 4) return;
    imaging::DecodedPicture stored;
    stored.status = imaging::DecodeStatus::Ok;
    stored.width = 1 + data[0] % 8;
    stored.height = 1 + data[1] % 8;
    const int orientation = f.exif == imaging::ExifState::Read ? f.orientation : int{data[2] % 12} - 1;
    const size_t bytes = size_t{stored.width} * stored.height * 4;
    for (size_t i = 0; i < bytes; ++i) stored.bgra.push_back(static_cast<uint8_t>(data[(3 + i) % size] + i / 4));
    if (data[3] == 0xFF) {
        stored.bgra.pop_back();
        if (imaging::OrientUpright(stored, orientation).status != imaging::DecodeStatus::Corrupt)
            Fail("pixels short of the size were turned");
        return;
    }
    const imaging::DecodedPicture upright = imaging::OrientUpright(stored, orientation);
    const imaging::PictureSize turned = imaging::UprightSize(stored.width, stored.height, orientation);
    if (upright.status != imaging::DecodeStatus::Ok || upright.width != turned.width ||
        upright.height != turned.height || upright.bgra.size() != bytes)
        Fail("the upright picture has the wrong size");
    for (uint32_t y = 0; y < upright.height; ++y) {
        for (uint32_t x = 0; x < upright.width; ++x) {
            const imaging::StoredPixel from = imaging::StoredPixelAt(x, y, upright.width, upright.height, orientation);
            if (from.column >= stored.width || from.row >= stored.height) Fail("the map leaves the stored picture");
            for (int c = 0; c < 4; ++c) {
                if (upright.bgra[(size_t{y} * upright.width + x) * 4 + c] !=
                    stored.bgra[(size_t{from.row} * stored.width + from.column) * 4 + c])
                    Fail("a turned pixel is not the one the map names");
            }
        }
    }
    static const int kInverse[9] = {1, 1, 2, 3, 4, 5, 8, 7, 6};
    const int back = orientation >= 1 && orientation <= 8 ? kInverse[orientation] : 1;
    if (imaging::OrientUpright(upright, back).bgra != stored.bgra)
        Fail("turning back does not give the stored picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const imaging::JpegFacts facts = imaging::ReadJpegFacts(data, size);
    CheckFacts(data, size, facts);
    CheckTurn(data, size, facts);
    return 0;
}
