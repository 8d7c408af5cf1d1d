#pragma once
// Which of the face finder's boxes is the face to place, and where the crop view puts a picture so
// that this face lands where a FaceTarget wants it in a frame of the view.
//
// The view draws a sprite of scale s (thousandths) MulDiv(side, s, 1000) pixels wide and high,
// each axis on its own, its top-left corner at the sprite's position, so a point (u, v) of the
// picture lands at (x + u * drawnWidth / width, y + v * drawnHeight / height). The placement goes
// through the same rounding, so the face lands where it is promised, to half a pixel. The picture
// is taken upright and unturned (sprite angle 0).
//
// Pure arithmetic: no window, no allocation beyond the choice's; any thread. The batch crop's
// workers call these as the crop page does.
#include "imaging/FaceFinder.h"
#include "imaging/FaceTarget.h"
#include "imaging/decode/Orientation.h"

#include <cstdint>
#include <vector>

// The crop view's client size, and the zoom's limits in thousandths.
constexpr int kCropViewWidth = 316;
constexpr int kCropViewHeight = 372;
constexpr int kCropZoomMin = 100;
constexpr int kCropZoomMax = 2000;

// In view pixels.
struct ViewRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Without a preset the frame is the whole view.
constexpr ViewRect kPlainFrame = {0, 0, kCropViewWidth, kCropViewHeight};

// A preset's frame: the largest rectangle of aspect aspectWidth : aspectHeight in the view, its
// sides rounded to whole pixels (at least one), centred (an odd pixel left over goes to the right
// or bottom).
// Empty for an aspect or a view without area.
ViewRect FrameOfAspect(int aspectWidth, int aspectHeight, int viewWidth = kCropViewWidth,
                       int viewHeight = kCropViewHeight);

// The plain frame's target: the identity card photo's face (imaging/FaceRule.h, kIdCardRule), with
// the card's photo shown as tall as the view: the face box 0.605 of the frame's width, its centre
// 0.575 of the frame's height from the top.
FaceTarget PlainFrameFaceTarget();

// --- Which face ----------------------------------------------------------------------------------

enum class FaceChoiceStatus {
    Chosen,
    NoFace,
    SeveralFaces,  // a second face at least kSecondFaceAreaShare of the largest's area
};

// A second face with at least this share of the largest face's area makes the picture ambiguous.
// Who a portrait shows stands nearest and has the largest face by far; a bystander's face this
// large stands within 1.3 times the distance, beside the subject. The finder reports sizes in
// steps of 6/5, so two faces of one size may come out a step apart (an area share of 0.69) and
// still count as two, while a face two steps smaller (0.48) counts as the background.
constexpr double kSecondFaceAreaShare = 0.6;

struct FaceChoice {
    FaceChoiceStatus status = FaceChoiceStatus::NoFace;
    imaging::FaceBox face;  // the largest face (the first found of equal ones), unless NoFace
};

FaceChoice ChooseFace(const std::vector<imaging::FaceBox>& faces);

// What the user reads for a choice that places nothing; empty for Chosen.
const char* FaceChoiceText(FaceChoiceStatus status);

// --- Where ---------------------------------------------------------------------------------------

enum class FacePlacementStatus {
    Placed,
    FaceTooSmall,  // short of the target's width even at kCropZoomMax: placed at that zoom
    FaceTooLarge,  // beyond the target's width even at kCropZoomMin: placed at that zoom
    NotPlaced,     // no picture, no face inside it, no frame, no target (width 0), or a position
                   // beyond what an int holds
};

struct FacePlacement {
    FacePlacementStatus status = FacePlacementStatus::NotPlaced;
    int scale = 1000;  // thousandths, for SetSpriteScale(id, scale, scale)
    int x = 0;         // the sprite's top-left corner, for MoveSprite
    int y = 0;
    // The drawn picture covers the whole frame, so a crop of the frame shows no background.
    bool coversFrame = false;
};

// face: the face box in the upright picture's pixels; picture: the upright picture's size (sides up
// to 2^30 - 1, so that the view draws it at every zoom). The face's centre goes to the frame's
// middle across and to target.centreY of its height down, also when the zoom is clamped; the zoom
// is the one within the limits whose drawn face width comes nearest target.width of the frame's.
FacePlacement PlaceFace(const imaging::FaceBox& face, imaging::PictureSize picture, const ViewRect& frame,
                        const FaceTarget& target);

// A side drawn at a scale as the view draws it: MulDiv(side, scale, 1000), halves rounded away
// from zero; side and scale not below 0.
int64_t DrawnSide(int64_t side, int64_t scale);

struct ViewBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Where a rectangle of the picture (in its pixels) lands in the view at a placement.
ViewBox PictureRectInView(const ViewBox& rect, imaging::PictureSize picture, const FacePlacement& placement);
