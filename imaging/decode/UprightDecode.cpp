#include "imaging/decode/UprightDecode.h"

#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/Orientation.h"

#include <utility>

namespace imaging {

int ViewerOrientation(const uint8_t* data, size_t size) {
    if (DetectPictureFormat(data, size) != PictureFormat::Jpeg) return 1;
    return ReadJpegFacts(data, size).orientation;
}

DecodedPicture DecodeUpright(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    return OrientUpright(DecodePicture(data, size, limits), ViewerOrientation(data, size));
}

DecodedPicture DecodeUprightAtLeast(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight,
                                    const DecodeLimits& limits) {
    const int orientation = ViewerOrientation(data, size);
    // UprightSize swaps exactly when the stored sides are the upright ones swapped.
    const PictureSize stored = UprightSize(minWidth, minHeight, orientation);
    return OrientUpright(DecodeAtLeast(data, size, stored.width, stored.height, limits), orientation);
}

}  // namespace imaging
