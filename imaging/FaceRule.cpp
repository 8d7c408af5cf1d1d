#include "imaging/FaceRule.h"

#include <algorithm>
#include <cmath>

namespace imaging {

FaceTarget FaceTargetFromRule(const FaceWidthRule& rule, double frameWidth, double frameHeight) {
    // Written so that NaN fails every test as well.
    if (!(rule.photoWidth > 0 && rule.photoHeight > 0 && rule.faceWidth > 0 && frameWidth > 0 && frameHeight > 0)) {
        return {};
    }
    const double box = rule.faceWidth / kFaceWidthPerBoxWidth;
    const double eyes = rule.hairTop + kHairTopAboveEyes * rule.faceWidth;
    const double boxCentre = eyes - kEyesBelowBoxTop * box + box / 2;
    const double scale = std::min(frameWidth / rule.photoWidth, frameHeight / rule.photoHeight);
    const double photoTop = (frameHeight - rule.photoHeight * scale) / 2;
    FaceTarget target;
    target.width = box * scale / frameWidth;
    target.centreY = (photoTop + boxCentre * scale) / frameHeight;
    return target;
}

}  // namespace imaging
