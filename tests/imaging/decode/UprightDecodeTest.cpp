// Pictures decoded as a viewer shows them: a phone's photo stored for each EXIF orientation comes
// out as the camera saw it, whole or scaled with the minimums taken for the upright picture.
#include "FixtureWriters.h"

#include "../../support/OrientedJpeg.h"

#include "imaging/decode/UprightDecode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

namespace {

using imaging::DecodeStatus;
namespace oj = orientedjpeg;

// Returns true when each of red, green and blue lies within tolerance of c and the pixel is fully
// opaque; alpha gets no tolerance.
bool Near(const imaging::DecodedPicture& p, uint32_t x, uint32_t y, oj::Rgb c, int tolerance) {
    const fixtures::Rgba got = fixtures::PixelAt(p, x, y);
    return std::abs(got.r - c.r) <= tolerance && std::abs(got.g - c.g) <= tolerance &&
           std::abs(got.b - c.b) <= tolerance && got.a == 255;
}

// The middle of each quadrant of the scene, scaled to a picture of the given width.
void ExpectScene(const imaging::DecodedPicture& p, int tolerance) {
    // These are the quadrant middles in scene coordinates, split at kSplitX and kSplitY. Row q
    // must describe the same quadrant as kQuadrants[q].
    const uint32_t middles[4][2] = {{oj::kSplitX / 2, oj::kSplitY / 2},
                                    {(oj::kSplitX + oj::kSceneWidth) / 2, oj::kSplitY / 2},
                                    {oj::kSplitX / 2, (oj::kSplitY + oj::kSceneHeight) / 2},
                                    {(oj::kSplitX + oj::kSceneWidth) / 2, (oj::kSplitY + oj::kSceneHeight) / 2}};
    for (int q = 0; q < 4; ++q) {
        // Scene coordinates are scaled to the picture by multiplying first and dividing last,
        // rounding down. For example, with a scene 400 wide, a middle at x 100 lands at x 25 in a
        // picture 100 wide, so a quarter-size decode is sampled at the same places.
        const uint32_t x = middles[q][0] * p.width / oj::kSceneWidth, y = middles[q][1] * p.height / oj::kSceneHeight;
        EXPECT_TRUE(Near(p, x, y, oj::kQuadrants[q], tolerance)) << "quadrant " << q << " at " << x << "," << y
                                                                 << ": " << fixtures::ToString(fixtures::PixelAt(p, x, y));
    }
}

TEST(UprightDecode, EachOrientationComesOutAsTheCameraSawIt) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const fixtures::Bytes file = oj::PhotoBytes(orientation);
        // The orientation read back must be the one the photo was stored with; 1 to 8 are the EXIF
        // values.
        EXPECT_EQ(imaging::ViewerOrientation(file.data(), file.size()), orientation);

        const imaging::DecodedPicture stored = imaging::DecodePicture(file.data(), file.size());
        ASSERT_EQ(stored.status, DecodeStatus::Ok);
        // StoredWidth gives the stored side for each orientation. In EXIF, orientations 5 to 8 lie
        // turned a quarter, with width and height swapped.
        ASSERT_EQ(stored.width, oj::StoredWidth(orientation));
        const imaging::DecodedPicture upright = imaging::DecodeUpright(file.data(), file.size());
        ASSERT_EQ(upright.status, DecodeStatus::Ok);
        EXPECT_EQ(upright.width, oj::kSceneWidth);
        EXPECT_EQ(upright.height, oj::kSceneHeight);
        // This is exact byte equality, since turning only moves stored pixels. ExpectScene then
        // checks that the moves land where the camera saw them.
        EXPECT_TRUE(upright.bgra == oj::UprightFromStored(orientation, stored.bgra)) << "every stored pixel in its place";
        ExpectScene(upright, 3);

        // A quarter of the upright sides: 1/4 of the stored picture whichever way it lies.
        const imaging::DecodedPicture quarter =
            imaging::DecodeUprightAtLeast(file.data(), file.size(), oj::kSceneWidth / 4, oj::kSceneHeight / 4);
        // The minimums are taken for the upright sides, so a stored picture lying on its side must
        // still come out at a quarter of the upright size.
        ASSERT_EQ(quarter.status, DecodeStatus::Ok);
        EXPECT_EQ(quarter.width, oj::kSceneWidth / 4);
        EXPECT_EQ(quarter.height, oj::kSceneHeight / 4);
        // Scaling adds error, so the tolerance doubles from 3 to 6.
        ExpectScene(quarter, 6);
    }
}

TEST(UprightDecode, PicturesWithoutAnOrientationDecodeAsStored) {
    fixtures::PngLayout png;
    png.width = 5;
    png.height = 3;
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (uint32_t i = 0; i < 15; ++i) png.samples.insert(png.samples.end(), {uint16_t(i * 16), 0, 0});
    // This is an orientation of 6 that would turn the picture, with the EXIF directory offset
    // overridden to 4000. Since the case expects orientation 1, the block must be taken as
    // unreadable and the 6 ignored.
    fixtures::ExifLayout damaged;
    damaged.entries = {fixtures::ShortEntry(0x0112, 6)};
    damaged.directoryOverride = 4000;
    const fixtures::Bytes jpeg = fixtures::MakeJpeg(24, 16, fixtures::JpegKind::Baseline, 90);
    struct Case {
        const char* name;
        fixtures::Bytes file;
    };
    const Case cases[] = {
        {"PNG", fixtures::MakePng(png)},
        {"JPEG without EXIF", jpeg},
        {"JPEG whose EXIF block is damaged",
         fixtures::InsertAfterSoi(jpeg, fixtures::JpegSegment(0xE1, fixtures::ExifBody(damaged)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must give 1, the EXIF value for a picture shown as stored.
        EXPECT_EQ(imaging::ViewerOrientation(c.file.data(), c.file.size()), 1);
        const imaging::DecodedPicture stored = imaging::DecodePicture(c.file.data(), c.file.size());
        const imaging::DecodedPicture shown = imaging::DecodeUpright(c.file.data(), c.file.size());
        ASSERT_EQ(shown.status, DecodeStatus::Ok);
        // Matching size and pixels show that nothing was turned or moved.
        EXPECT_EQ(shown.width, stored.width);
        EXPECT_TRUE(shown.bgra == stored.bgra);
    }
}

}  // namespace
