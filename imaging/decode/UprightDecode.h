// Pictures decoded the way a viewer shows them: a JPEG turned upright by its EXIF orientation
// (imaging/decode/Orientation.h), every other format as stored, since none of them carries one
// that viewers honour.
//
// Pure C++; no Windows API.
#pragma once

#include "imaging/decode/PictureDecoder.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// The orientation a viewer shows the file's picture by: a JPEG's EXIF orientation (1 to 8, 1
// when it has none or a damaged one), 1 for any other format. Reads the headers only.
int ViewerOrientation(const uint8_t* data, size_t size);

// DecodePicture, then OrientUpright by ViewerOrientation.
DecodedPicture DecodeUpright(const uint8_t* data, size_t size, const DecodeLimits& limits = {});

// DecodeAtLeast with the minimums given for the UPRIGHT picture (swapped for the stored one when
// the orientation swaps the sides), then OrientUpright: the picture as shown, at least
// minWidth x minHeight when its upright size allows.
DecodedPicture DecodeUprightAtLeast(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight,
                                    const DecodeLimits& limits = {});

}  // namespace imaging
