// Turning a decoded picture the way its EXIF orientation tells a viewer to show it, and the map
// from the upright picture back to the stored one for a caller that reads only some stored rows.
//
// The orientation says where the stored picture's row 0 and column 0 lie when it is shown:
//   1 row 0 at the top, column 0 at the left: as stored
//   2 row 0 at the top, column 0 at the right: mirrored left to right
//   3 row 0 at the bottom, column 0 at the right: turned 180 degrees
//   4 row 0 at the bottom, column 0 at the left: mirrored top to bottom
//   5 row 0 at the left, column 0 at the top: transposed
//   6 row 0 at the right, column 0 at the top: turned 90 degrees clockwise
//   7 row 0 at the right, column 0 at the bottom: transposed across the other diagonal
//   8 row 0 at the left, column 0 at the bottom: turned 90 degrees anticlockwise
// Any other value is taken as 1, as viewers take it.
//
// Pure C++; no Windows API.
#pragma once

#include "imaging/decode/PictureDecoder.h"

#include <cstdint>

namespace imaging {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The sides swap for 5 to 8.
PictureSize UprightSize(uint32_t storedWidth, uint32_t storedHeight, int orientation);

struct StoredPixel {
    uint32_t column = 0;
    uint32_t row = 0;
};

// The stored pixel shown at (x, y) of the upright picture, whose size is (uprightWidth,
// uprightHeight); x and y must lie inside it.
StoredPixel StoredPixelAt(uint32_t x, uint32_t y, uint32_t uprightWidth, uint32_t uprightHeight, int orientation);

// The picture as a viewer honouring the orientation shows it. Taken by value so that a caller
// who moves the picture in pays nothing for orientation 1; any other costs one new buffer of the
// picture's size, and the stored one is freed on return. A picture whose status is not Ok comes
// back as it was; one whose pixels do not fill its size comes back Corrupt and one whose new
// buffer cannot be had TooLarge, both without pixels.
DecodedPicture OrientUpright(DecodedPicture stored, int orientation);

}  // namespace imaging
