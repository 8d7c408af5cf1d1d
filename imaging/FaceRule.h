#pragma once
// How the face finder's box (imaging/FaceFinder.h) sits on a face, and the FaceTarget that a
// photo's rule about the face makes of it.
//
// Rules speak of the face's width (cheek to cheek) and of the top of the hair; the finder gives a
// box. Measured on the 43 faces of dlib's training and testing lists (the boxes its detector was
// trained to give, with the 68 landmarks of dlib's shape model on each; tests/imaging
// FaceRuleTest measures them again): the width between the jaw line's ends (landmarks 0 and 16)
// is 0.914 box widths (sd 0.075), the eyes (the mean of landmarks 36 to 47) lie 0.292 box heights
// below the box's top (sd 0.052), and the boxes are square.
//
// No landmark reaches the top of the head, so that one is assumed: the hair's top lies 0.93 face
// widths above the eyes. An adult's skull rises about 120 mm above the eyes against a cheek width
// of 130 to 140 mm, and hair adds 5 to 15 mm. Pure arithmetic; any thread.
#include "imaging/FaceTarget.h"

namespace imaging {

constexpr double kFaceWidthPerBoxWidth = 0.914;
constexpr double kEyesBelowBoxTop = 0.292;  // in box heights
constexpr double kHairTopAboveEyes = 0.93;  // in face widths

// A rule in its photo's pixels.
struct FaceWidthRule {
    double photoWidth = 0;
    double photoHeight = 0;
    double faceWidth = 0;  // cheek to cheek
    double hairTop = 0;    // from the photo's top edge down to the top of the hair
};

// The resident identity card's photo: 358 x 441 pixels, the face 207 +/- 14 wide, the top of the
// hair 7 to 21 below the top edge (14 taken), the eyes at least 207 above the bottom edge. With
// the hair's top at 14 the eyes lie 14 + 0.93 * 207 = 206.5 from the top, 234.5 above the bottom.
constexpr FaceWidthRule kIdCardRule = {358, 441, 207, 14};

// The target in a frame of frameWidth x frameHeight that shows the rule's photo as large as fits,
// centred: for a frame of the rule's own aspect, the photo itself. {0, 0} (no target) for a rule
// or frame without area.
FaceTarget FaceTargetFromRule(const FaceWidthRule& rule, double frameWidth, double frameHeight);

}  // namespace imaging
