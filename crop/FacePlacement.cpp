#include "crop/FacePlacement.h"

#include "imaging/FaceRule.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The view's sprite sides are ints, and MulDiv gives -1 for a result beyond one; a side below
// this is drawn at every zoom up to kCropZoomMax.
constexpr int64_t kLargestSide = INT_MAX / 2;

// Halves up: the placement's only rounding of a position.
bool ToInt(double value, int& out) {
    const double rounded = std::floor(value + 0.5);
    if (!(rounded >= INT_MIN && rounded <= INT_MAX)) return false;
    out = static_cast<int>(rounded);
    return true;
}

double Area(const imaging::FaceBox& box) { return static_cast<double>(box.width) * box.height; }

}  // namespace

ViewRect FrameOfAspect(int aspectWidth, int aspectHeight, int viewWidth, int viewHeight) {
    if (aspectWidth <= 0 || aspectHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return {};
    const int64_t aw = aspectWidth, ah = aspectHeight, vw = viewWidth, vh = viewHeight;
    ViewRect frame;
    if (aw * vh <= ah * vw) {
        // No wider than the view: as tall as it.
        frame.height = viewHeight;
        frame.width = static_cast<int>(std::clamp<int64_t>((2 * vh * aw + ah) / (2 * ah), 1, vw));
    } else {
        frame.width = viewWidth;
        frame.height = static_cast<int>(std::clamp<int64_t>((2 * vw * ah + aw) / (2 * aw), 1, vh));
    }
    frame.left = (viewWidth - frame.width) / 2;
    frame.top = (viewHeight - frame.height) / 2;
    return frame;
}

FaceTarget PlainFrameFaceTarget() {
    return imaging::FaceTargetFromRule(imaging::kIdCardRule, kPlainFrame.width, kPlainFrame.height);
}

FaceChoice ChooseFace(const std::vector<imaging::FaceBox>& faces) {
    FaceChoice choice;
    if (faces.empty()) return choice;
    size_t largest = 0;
    for (size_t i = 1; i < faces.size(); ++i) {
        if (Area(faces[i]) > Area(faces[largest])) largest = i;
    }
    choice.face = faces[largest];
    choice.status = FaceChoiceStatus::Chosen;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (i != largest && Area(faces[i]) >= kSecondFaceAreaShare * Area(faces[largest])) {
            choice.status = FaceChoiceStatus::SeveralFaces;
        }
    }
    return choice;
}

const char* FaceChoiceText(FaceChoiceStatus status) {
    switch (status) {
    case FaceChoiceStatus::Chosen:
        return "";
    case FaceChoiceStatus::NoFace:
        return "未检测到人脸";
    case FaceChoiceStatus::SeveralFaces:
        return "检测到多张人脸";
    }
    return "";
}

int64_t DrawnSide(int64_t side, int64_t scale) { return (side * scale + 500) / 1000; }

FacePlacement PlaceFace(const imaging::FaceBox& face, imaging::PictureSize picture, const ViewRect& frame,
                        const FaceTarget& target) {
    FacePlacement placement;
    const int64_t width = picture.width, height = picture.height;
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return placement;
    if (face.width == 0 || face.height == 0 || int64_t{face.left} + face.width > width ||
        int64_t{face.top} + face.height > height) {
        return placement;
    }
    if (frame.width <= 0 || frame.height <= 0) return placement;
    if (!(target.width > 0 && std::isfinite(target.width) && std::isfinite(target.centreY))) return placement;

    // The face's width in the view at a zoom, as drawn.
    auto drawnFace = [&](int64_t scale) {
        return double(face.width) * double(DrawnSide(width, scale)) / double(width);
    };
    const double wanted = target.width * frame.width;
    const double ideal = 1000.0 * wanted / face.width;
    int64_t scale = 0;
    if (ideal > kCropZoomMax + 0.5) {
        placement.status = FacePlacementStatus::FaceTooSmall;
        scale = kCropZoomMax;
    } else if (ideal < kCropZoomMin - 0.5) {
        placement.status = FacePlacementStatus::FaceTooLarge;
        scale = kCropZoomMin;
    } else {
        // The drawn side grows with the zoom in steps, so the best zoom lies next to the ideal one.
        // Of zooms that draw the same, the one nearest the ideal is kept.
        placement.status = FacePlacementStatus::Placed;
        const int64_t from = std::max<int64_t>(kCropZoomMin, static_cast<int64_t>(std::floor(ideal)) - 1);
        const int64_t to = std::min<int64_t>(kCropZoomMax, static_cast<int64_t>(std::ceil(ideal)) + 1);
        double bestError = INFINITY;
        for (int64_t s = from; s <= to; ++s) {
            const double error = std::fabs(drawnFace(s) - wanted);
            if (error < bestError || (error == bestError && std::fabs(s - ideal) < std::fabs(scale - ideal))) {
                bestError = error;
                scale = s;
            }
        }
    }
    const double drawnWidth = static_cast<double>(DrawnSide(width, scale));
    const double drawnHeight = static_cast<double>(DrawnSide(height, scale));
    const double faceX = (face.left + face.width / 2.0) * drawnWidth / width;
    const double faceY = (face.top + face.height / 2.0) * drawnHeight / height;
    if (!ToInt(frame.left + frame.width / 2.0 - faceX, placement.x) ||
        !ToInt(frame.top + target.centreY * frame.height - faceY, placement.y)) {
        return FacePlacement{};
    }
    placement.scale = static_cast<int>(scale);
    placement.coversFrame = placement.x <= frame.left && placement.y <= frame.top &&
                            placement.x + drawnWidth >= double(frame.left) + frame.width &&
                            placement.y + drawnHeight >= double(frame.top) + frame.height;
    return placement;
}

ViewBox PictureRectInView(const ViewBox& rect, imaging::PictureSize picture, const FacePlacement& placement) {
    if (picture.width == 0 || picture.height == 0) return {};
    const double toViewX = double(DrawnSide(picture.width, placement.scale)) / picture.width;
    const double toViewY = double(DrawnSide(picture.height, placement.scale)) / picture.height;
    return {placement.x + rect.left * toViewX, placement.y + rect.top * toViewY, rect.width * toViewX,
            rect.height * toViewY};
}
