// The face's placement in the crop view: frames of a preset's aspect, the choice among the finder's
// boxes, placements worked by hand, the best zoom against every zoom the view has, the clamps, and
// a picture drawn by the real view where the placement promised it.
#include "CropViewFixture.h"

#include "crop/FacePlacement.h"

#include <cmath>
#include <limits>

namespace {

using croptest::CropViewTest;
using imaging::FaceBox;
using imaging::PictureSize;

// Writes a rect as "left,top widthxheight", so each EXPECT_EQ shows all four fields when it fails.
// The rects are compared as these strings, so a default-constructed ViewRect can be checked too.
std::string Describe(const ViewRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Each case names a preset's aspect and the frame expected inside the view, which these cases show
// is 316 by 372. For 1:1 the width limits the frame: a square of 316, and (372 - 316) / 2 = 28
// from the top. For 4:3, 316 * 3 / 4 = 237 high, so 67 goes above and 68 below. A zero or negative
// side of the aspect gives the empty rect.
TEST(FacePlacement, FramesOfAPresetsAspectAreTheLargestCentredInTheView) {
    struct Case {
        int aspectWidth, aspectHeight;
        ViewRect expected;
    };
    const Case cases[] = {
        {358, 441, {7, 0, 302, 372}},  // the identity card: 372 * 358 / 441 = 301.99
        {316, 372, {0, 0, 316, 372}},  // the view's own
        {33, 48, {30, 0, 256, 372}},   // 255.75 rounds up, 60 left over
        {1, 1, {0, 28, 316, 316}},
        {4, 3, {0, 67, 316, 237}},  // 135 left over: the odd pixel below
        {2, 1, {0, 107, 316, 158}},
        {1, 1000, {157, 0, 1, 372}},  // 0.372 wide: a pixel at least
        {0, 5, {}},
        {5, -1, {}},
    };
    for (const Case& c : cases) {
        // Names the aspect, so a failing case can be told apart from the rest of the table.
        SCOPED_TRACE(std::to_string(c.aspectWidth) + ":" + std::to_string(c.aspectHeight));
        EXPECT_EQ(Describe(FrameOfAspect(c.aspectWidth, c.aspectHeight)), Describe(c.expected));
    }
    // A zero third argument gives the empty rect as well, even for an aspect that the default view
    // frames.
    EXPECT_EQ(Describe(FrameOfAspect(3, 4, 0, 372)), Describe({}));
}

// Builds a finder box. The score defaults to 1, so only the case that sets scores against sizes
// has to give one.
FaceBox Box(uint32_t left, uint32_t top, uint32_t width, uint32_t height, double score = 1) {
    FaceBox box;
    box.left = left;
    box.top = top;
    box.width = width;
    box.height = height;
    box.score = score;
    return box;
}

// A face's size is its area. The chosen face is the largest, and the status turns to SeveralFaces
// once the second largest reaches 60 percent of it (5900 of 10000 stays Chosen, 6000 does not).
// Worked: 80² / 96² = 6400 / 9216 = 0.69, several; 6400 / 115² = 0.48, chosen; 160² / 200² = 0.64,
// several. The huge case gives 2.8e9 / 4.9e9 = 0.57, so Chosen holds only if the areas are kept
// whole past 32 bits.
TEST(FacePlacement, TheLargestFaceIsChosenUnlessASecondComesNearIt) {
    struct Case {
        const char* name;
        std::vector<FaceBox> faces;
        FaceChoiceStatus status;
        uint32_t chosenLeft;
    };
    const Case cases[] = {
        {"none", {}, FaceChoiceStatus::NoFace, 0},
        {"one", {Box(5, 6, 100, 100)}, FaceChoiceStatus::Chosen, 5},
        // The finder lists by score; size decides here.
        {"the larger scored lower", {Box(1, 0, 100, 100, 2.0), Box(2, 0, 200, 200, 0.1)}, FaceChoiceStatus::Chosen, 2},
        {"a bystander under the share", {Box(1, 0, 100, 100), Box(2, 0, 59, 100)}, FaceChoiceStatus::Chosen, 1},
        {"a second face at the share", {Box(1, 0, 100, 100), Box(2, 0, 60, 100)}, FaceChoiceStatus::SeveralFaces, 1},
        {"one pyramid step apart", {Box(1, 0, 96, 96), Box(2, 0, 80, 80)}, FaceChoiceStatus::SeveralFaces, 1},
        {"two steps apart", {Box(1, 0, 115, 115), Box(2, 0, 80, 80)}, FaceChoiceStatus::Chosen, 1},
        {"equal faces", {Box(1, 0, 80, 80), Box(2, 0, 80, 80)}, FaceChoiceStatus::SeveralFaces, 1},
        {"the near one last of three", {Box(1, 0, 50, 50), Box(2, 0, 60, 60), Box(3, 0, 120, 120)},
         FaceChoiceStatus::Chosen, 3},
        {"a near second last of three", {Box(1, 0, 200, 200), Box(2, 0, 60, 60), Box(3, 0, 160, 160)},
         FaceChoiceStatus::SeveralFaces, 1},
        // Areas beyond 32 bits.
        {"huge boxes", {Box(1, 0, 70000, 70000), Box(2, 0, 40000, 70000)}, FaceChoiceStatus::Chosen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaceChoice choice = ChooseFace(c.faces);
        // Both statuses are cast to int so that gtest can print them if they differ.
        EXPECT_EQ(static_cast<int>(choice.status), static_cast<int>(c.status));
        // Only NoFace has no face to check. With SeveralFaces the chosen face is still expected to
        // be the largest, as in the case whose larger second box comes last.
        if (c.status != FaceChoiceStatus::NoFace) {
            EXPECT_EQ(choice.face.left, c.chosenLeft);
        }
    }
    // Each status has its own message. Chosen gives an empty text, so no message is shown.
    EXPECT_STREQ(FaceChoiceText(FaceChoiceStatus::NoFace), "未检测到人脸");
    EXPECT_STREQ(FaceChoiceText(FaceChoiceStatus::SeveralFaces), "检测到多张人脸");
    EXPECT_STREQ(FaceChoiceText(FaceChoiceStatus::Chosen), "");
}

// DrawnSide must agree exactly with MulDiv(side, scale, 1000), the Win32 call that rounds the true
// quotient of a 64-bit product. Sides run from 0 up to INT_MAX / 2, which 2000 can still draw. The
// step side % 7 + 1 makes each side sample different scales while the loop stays short. ASSERT
// stops at the first mismatch rather than logging thousands.
TEST(FacePlacement, DrawnSidesAreWhatMulDivGives) {
    for (int side : {0, 1, 3, 7, 333, 819, 1001, 2999, 3000, 4032, 5640, 1000000, INT_MAX / 2}) {
        for (int scale = 100; scale <= 2000; scale += side % 7 + 1) {
            ASSERT_EQ(DrawnSide(side, scale), MulDiv(side, scale, 1000)) << side << " at " << scale;
        }
    }
}

// Gives statuses their names, so EXPECT_STREQ prints the names on a mismatch. "?" covers a value
// outside the enum.
const char* StatusName(FacePlacementStatus status) {
    switch (status) {
    case FacePlacementStatus::Placed:
        return "Placed";
    case FacePlacementStatus::FaceTooSmall:
        return "FaceTooSmall";
    case FacePlacementStatus::FaceTooLarge:
        return "FaceTooLarge";
    case FacePlacementStatus::NotPlaced:
        return "NotPlaced";
    }
    return "?";
}

// Each worked out by hand in the comment above it. x and y round halves up.
TEST(FacePlacement, PlacementsWorkedByHand) {
    // scale is in thousandths, so 1000 draws the picture at its own size. x and y are where the
    // picture's top-left corner goes in the view. covers tells whether the drawn picture fills the
    // whole frame.
    struct Case {
        const char* name;
        PictureSize picture;
        FaceBox face;
        ViewRect frame;
        FaceTarget target;
        FacePlacementStatus status;
        int scale, x, y;
        bool covers;
    };
    const ViewRect plain = kPlainFrame;
    // The identity card's frame, 7,0 302x372, as the first test shows.
    const ViewRect card = FrameOfAspect(358, 441);
    using S = FacePlacementStatus;
    const Case cases[] = {
        // 158 / 200 = 0.79; the face's centre 500 * 0.79 = 395 goes to (158, 186).
        {"square", {1000, 1000}, Box(400, 400, 200, 200), plain, {0.5, 0.5}, S::Placed, 790, -237, -209, true},
        // Ideal 263.33: 263 draws 789 wide, the face 157.8 (264: 158.4). 4000 high: 1052. Centre
        // 1500 * 789 / 3000 = 394.5 -> 158 - 394.5 = -236.5 -> -236; 1800 * 1052 / 4000 = 473.4,
        // 0.4 * 372 = 148.8 -> -324.6 -> -325.
        {"12 MP portrait", {3000, 4000}, Box(1200, 1500, 600, 600), plain, {0.5, 0.4}, S::Placed, 263, -236, -325,
         true},
        // 1579 to 1581 all draw 333 as 526: the one nearest the ideal 1580 is taken. Centre
        // 150 * 526 / 333 = 236.94 -> -78.94 -> -79; 250 * 790 / 500 = 395 -> -209.
        {"MulDiv's steps", {333, 500}, Box(100, 200, 100, 100), plain, {0.5, 0.5}, S::Placed, 1580, -79, -209, true},
        // The card's frame, 302 wide from 7: 0.6 * 302 = 181.2; 242 draws the face 181.5. Centre
        // 1375 * 726 / 3000 = 332.75 -> 158 - 332.75 -> -175; 1575 * 968 / 4000 = 381.15,
        // 0.55 * 372 = 204.6 -> -176.55 -> -177.
        {"card frame", {3000, 4000}, Box(1000, 1200, 750, 750), card, {0.6, 0.55}, S::Placed, 242, -175, -177, true},
        // A 4:3 frame 237 high from 67: 0.4 * 316 = 126.4; 253 draws the face 126.5. Centre
        // 2050 * 1012 / 4000 = 518.65 -> -360.65 -> -361; 1250 * 759 / 3000 = 316.25,
        // 67 + 0.45 * 237 = 173.65 -> -142.6 -> -143.
        {"landscape frame", {4000, 3000}, Box(1800, 1000, 500, 500), FrameOfAspect(4, 3), {0.4, 0.45}, S::Placed, 253,
         -361, -143, true},
        // Ideal exactly 2000 (158 / 79): placed; one pixel less (2025.6): too small.
        {"ideal at the top", {200, 200}, Box(60, 60, 79, 79), plain, {0.5, 0.5}, S::Placed, 2000, -41, -13, true},
        {"just too small", {200, 200}, Box(61, 61, 78, 78), plain, {0.5, 0.5}, S::FaceTooSmall, 2000, -42, -14, true},
        // Clamped, the face's centre still goes to the target: 5 * 2 = 10 -> 148, 176.
        {"far too small", {100, 100}, Box(0, 0, 10, 10), plain, {0.5, 0.5}, S::FaceTooSmall, 2000, 148, 176, false},
        // Ideal 99.62: placed at 100, the face 158.6 wide; 1590 (99.37): too large. Centres
        // 993 * 0.1 = 99.3 -> 58.7 -> 59, 86.7 -> 87; and 99.5 -> 58.5 -> 59, 86.5 -> 87.
        {"ideal at the bottom", {2000, 2000}, Box(200, 200, 1586, 1586), plain, {0.5, 0.5}, S::Placed, 100, 59, 87,
         false},
        {"just too large", {2000, 2000}, Box(200, 200, 1590, 1590), plain, {0.5, 0.5}, S::FaceTooLarge, 100, 59, 87,
         false},
        // 3000 * 0.1 = 300 -> -142; 4000 * 0.1 = 400 -> -214.
        {"far too large", {6000, 8000}, Box(1000, 2000, 4000, 4000), plain, {0.5, 0.5}, S::FaceTooLarge, 100, -142,
         -214, true},
        // The widest picture the view draws at every zoom: 1580 draws it 1696512080 wide.
        {"widest", {INT_MAX / 2, 100}, Box(0, 0, 100, 100), plain, {0.5, 0.5}, S::Placed, 1580, 79, 107, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Statuses are compared by name, and then every field of the placement is checked exactly,
        // since each was worked out by hand.
        const FacePlacement p = PlaceFace(c.face, c.picture, c.frame, c.target);
        EXPECT_STREQ(StatusName(p.status), StatusName(c.status));
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.coversFrame, c.covers);
    }
}

// Every input that can't be placed must come back NotPlaced and not covering: an empty or
// undrawable picture, a face box leaving the picture, an empty frame, and a target width that is
// zero, negative, NaN or endless. In the wrapping case, 0xFFFFFFF0 + 0x20 comes to 0x10 in 32
// bits, which lies inside the 100 width, yet NotPlaced is expected. A centreY of 1e8, and a frame
// near INT_MIN, would put the corner past the range of int.
TEST(FacePlacement, NothingIsPlacedWithoutAPictureAFaceInItAFrameOrATarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PictureSize picture;
        FaceBox face;
        ViewRect frame;
        FaceTarget target;
    };
    const Case cases[] = {
        {"no width", {0, 100}, Box(0, 0, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"no height", {100, 0}, Box(0, 0, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"too wide to draw at 2000", {INT_MAX / 2 + 1u, 100}, Box(0, 0, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"too high to draw at 2000", {100, 0xFFFFFFFFu}, Box(0, 0, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"face past the right edge", {100, 100}, Box(91, 0, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"face past the bottom", {100, 100}, Box(0, 95, 10, 10), kPlainFrame, {0.5, 0.5}},
        {"face whose edge wraps", {100, 100}, Box(0xFFFFFFF0u, 0, 0x20, 10), kPlainFrame, {0.5, 0.5}},
        {"face without width", {100, 100}, Box(0, 0, 0, 10), kPlainFrame, {0.5, 0.5}},
        {"face without height", {100, 100}, Box(0, 0, 10, 0), kPlainFrame, {0.5, 0.5}},
        {"frame without width", {100, 100}, Box(0, 0, 10, 10), {0, 0, 0, 372}, {0.5, 0.5}},
        {"frame of negative height", {100, 100}, Box(0, 0, 10, 10), {0, 0, 316, -1}, {0.5, 0.5}},
        {"a preset without a face", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {0, 0.5}},
        {"negative width", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {-0.5, 0.5}},
        {"NaN width", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {nan, 0.5}},
        {"endless width", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {inf, 0.5}},
        {"NaN height", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {0.5, nan}},
        {"a position beyond int", {100, 100}, Box(0, 0, 10, 10), kPlainFrame, {0.5, 1e8}},
        {"a frame far out", {100, 100}, Box(90, 0, 10, 10), {INT_MIN + 10, 0, 10, 10}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FacePlacement p = PlaceFace(c.face, c.picture, c.frame, c.target);
        EXPECT_STREQ(StatusName(p.status), "NotPlaced");
        EXPECT_FALSE(p.coversFrame);
    }
}

// Pictures, faces, frames and targets of every kind: a placed face's centre lands on the target to
// half a pixel, and no zoom the view has draws the face nearer the target's width; a clamped one
// is short of (or beyond) it even at the limit. The drawn sizes come from MulDiv itself.
TEST(FacePlacement, TheFaceLandsOnTheTargetAtTheBestZoomForAnyPicture) {
    uint32_t state = 20240611;
    // A linear congruential step with fixed constants and a fixed start, so every run draws the
    // same 600 cases and any failure repeats. The low 8 bits are dropped because a power-of-two
    // step cycles them quickly. below must be above zero.
    auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    int counts[4] = {};
    for (int i = 0; i < 600; ++i) {
        // Picture sides run from 50 to 8049.
        const PictureSize picture{50 + next(8000), 50 + next(8000)};
        const uint32_t side = 1 + next(std::min(picture.width, picture.height));
        // The face is square, or up to an eighth taller, but never taller than the picture.
        const uint32_t height = std::min(picture.height, side + next(side / 8 + 1));
        // next(width - side + 1) gives a left from 0 to width - side, so the whole box stays
        // inside the picture.
        const FaceBox face = Box(next(picture.width - side + 1), next(picture.height - height + 1), side, height);
        // Every third case uses the plain frame; the rest use aspects from 1 to 50 on each side.
        const ViewRect frame = i % 3 == 0 ? kPlainFrame : FrameOfAspect(1 + next(50), 1 + next(50));
        // Target widths run from 0.2 to 0.799 of the frame, and centres from 0.3 to 0.699 of its
        // height.
        const FaceTarget target{0.2 + next(600) / 1000.0, 0.3 + next(400) / 1000.0};
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height) + " face " +
                     std::to_string(face.left) + "," + std::to_string(face.top) + " " + std::to_string(face.width) +
                     " in " + Describe(frame));
        const FacePlacement p = PlaceFace(face, picture, frame, target);
        ASSERT_NE(p.status, FacePlacementStatus::NotPlaced);
        // Counts are indexed by status value, in the order the printf below reports them. The
        // ASSERT above keeps NotPlaced out.
        ++counts[static_cast<int>(p.status)];

        // The drawn sizes are worked here through MulDiv on their own, not taken from the
        // placement, so x, y and scale are checked against the view's real rounding.
        const int drawnWidth = MulDiv(static_cast<int>(picture.width), p.scale, 1000);
        const int drawnHeight = MulDiv(static_cast<int>(picture.height), p.scale, 1000);
        const double centreX = p.x + (face.left + face.width / 2.0) * drawnWidth / picture.width;
        const double centreY = p.y + (face.top + face.height / 2.0) * drawnHeight / picture.height;
        // The target has no horizontal position, so the face's centre is meant for the middle of
        // the frame. The half pixel allows for rounding x to a whole pixel.
        EXPECT_LE(std::fabs(centreX - (frame.left + frame.width / 2.0)), 0.5 + 1e-9);
        EXPECT_LE(std::fabs(centreY - (frame.top + target.centreY * frame.height)), 0.5 + 1e-9);

        const double wanted = target.width * frame.width;
        auto faceAt = [&](int scale) {
            // The face's drawn width follows the rounded width of the whole picture, not scale *
            // width / 1000. This is why a step of MulDiv can make neighbouring zooms draw the same
            // size.
            return double(face.width) * MulDiv(static_cast<int>(picture.width), scale, 1000) / picture.width;
        };
        if (p.status == FacePlacementStatus::Placed) {
            const double error = std::fabs(faceAt(p.scale) - wanted);
            // Every zoom from kCropZoomMin to kCropZoomMax is tried. A tie with the chosen one
            // passes by the 1e-9 margin.
            for (int scale = kCropZoomMin; scale <= kCropZoomMax; ++scale) {
                ASSERT_LE(error, std::fabs(faceAt(scale) - wanted) + 1e-9) << "zoom " << scale << " is nearer";
            }
        } else if (p.status == FacePlacementStatus::FaceTooSmall) {
            EXPECT_EQ(p.scale, kCropZoomMax);
            EXPECT_LT(faceAt(kCropZoomMax), wanted);
        } else {
            EXPECT_EQ(p.scale, kCropZoomMin);
            EXPECT_GT(faceAt(kCropZoomMin), wanted);
        }
        // coversFrame must say exactly whether the drawn picture reaches every edge of the frame.
        EXPECT_EQ(p.coversFrame, p.x <= frame.left && p.y <= frame.top &&
                                     p.x + drawnWidth >= frame.left + frame.width &&
                                     p.y + drawnHeight >= frame.top + frame.height);

        // PictureRectInView maps the face box into the view through the placement. It must agree
        // with the centre and the drawn width worked above.
        const ViewBox inView = PictureRectInView(
            {double(face.left), double(face.top), double(face.width), double(face.height)}, picture, p);
        EXPECT_NEAR(inView.left + inView.width / 2, centreX, 1e-6);
        EXPECT_NEAR(inView.top + inView.height / 2, centreY, 1e-6);
        EXPECT_NEAR(inView.width, faceAt(p.scale), 1e-6);
    }
    // The counts are the same each run because the sequence is fixed.
    std::printf("  600 placements: %d placed, %d too small, %d too large\n", counts[0], counts[1], counts[2]);
    // The table reaches every outcome.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 5);
    EXPECT_GT(counts[2], 5);
}

// The real view draws the placed picture: its "face", a red square, lies where PictureRectInView
// said, and so its centre on the target, to a pixel.
TEST_F(CropViewTest, ThePlacedFaceIsDrawnWhereThePlacementPromised) {
    // Each case draws a picture that is grey but for a red face box, places it as a sprite in the
    // real view, renders it, and finds the red pixels' bounding box.
    struct Case {
        const char* name;
        int width, height;
        FaceBox face;
        ViewRect frame;
        FaceTarget target;
    };
    const Case cases[] = {
        {"portrait, plain frame", 900, 1200, Box(350, 300, 240, 240), kPlainFrame, PlainFrameFaceTarget()},
        {"landscape, card frame", 1203, 901, Box(700, 150, 300, 300), FrameOfAspect(358, 441), {0.6326, 0.5751}},
        {"small picture enlarged", 151, 97, Box(20, 30, 41, 41), FrameOfAspect(4, 3), {0.25, 0.45}},
    };
    // The fixture's own sprite is hidden so the scan below sees only the placed picture.
    View().SetSpriteVisible(Sprite(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaceBox face = c.face;
        const std::string bmp = testsupport::Bmp24(c.width, c.height, [&face](int x, int y) {
            // The face's right and bottom edges are exclusive, so the red square has exactly the
            // box's width and height.
            const bool inFace = uint32_t(x) >= face.left && uint32_t(x) < face.left + face.width &&
                                uint32_t(y) >= face.top && uint32_t(y) < face.top + face.height;
            return inFace ? RGB(230, 20, 20) : RGB(120, 120, 120);
        });
        const PictureSize size{uint32_t(c.width), uint32_t(c.height)};
        const FacePlacement p = PlaceFace(face, size, c.frame, c.target);
        // Each case is chosen to be Placed, so its face's centre has a target to land on.
        ASSERT_EQ(p.status, FacePlacementStatus::Placed);
        // The placement's scale is given for both axes, at the corner the placement found.
        const int id = View().AddSprite({p.scale, p.scale, 0}, p.x, p.y, true);
        View().SetSpritePicture(id, bmp);
        const croptest::Rendered shown = RenderAll(RGB(255, 255, 255));
        // The sprite is removed, so the next case renders only its own picture.
        View().RemoveSprite(id);
        // The render must have the view's width, so that frame coordinates and rendered pixels
        // line up.
        ASSERT_EQ(shown.width, kCropViewWidth);
        // Pixels redder than halfway between the grey and the red.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const uint32_t px = shown.At(x, y);
                // Red 230 and grey 120 meet at 175, and green 20 and 120 meet at 70. A pixel
                // blended at the edge counts only when it holds more face than background.
                if (((px >> 16) & 0xFF) > 175 && ((px >> 8) & 0xFF) < 70) {
                    // right and bottom are kept one past the last red pixel, so right - left is
                    // the drawn width.
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
            }
        }
        const ViewBox promised =
            PictureRectInView({double(face.left), double(face.top), double(face.width), double(face.height)}, size, p);
        // A pixel's slack covers resampling at each edge of the drawn square.
        EXPECT_NEAR(left, promised.left, 1.0);
        EXPECT_NEAR(top, promised.top, 1.0);
        EXPECT_NEAR(right, promised.left + promised.width, 1.0);
        EXPECT_NEAR(bottom, promised.top + promised.height, 1.0);
        EXPECT_NEAR((left + right) / 2.0, c.frame.left + c.frame.width / 2.0, 1.0);
        EXPECT_NEAR((top + bottom) / 2.0, c.frame.top + c.target.centreY * c.frame.height, 1.0);
        // Half a pixel more is allowed here, since both edges can shift and the zoom only comes
        // nearest to the wanted width.
        EXPECT_NEAR(right - left, c.target.width * c.frame.width, 1.5);
    }
}

}  // namespace
