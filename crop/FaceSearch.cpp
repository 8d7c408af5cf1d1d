#include "crop/FaceSearch.h"

#include "imaging/FaceRule.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

uint32_t ToUpright(double edge, double scale, uint32_t side) {
    return static_cast<uint32_t>(std::clamp(std::round(edge * scale), 0.0, static_cast<double>(side)));
}
}  // namespace

std::vector<uint8_t> FaceSearchCopy(const SpritePicture& picture, imaging::PictureSize copySize) {
    std::vector<uint8_t> copy;
    if (picture.Empty() || copySize.width == 0 || copySize.height == 0) return copy;
    try {
        copy.resize(size_t{copySize.width} * copySize.height * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }
    picture.ScaleWindow(copySize.width, copySize.height, 0, 0, static_cast<int>(copySize.width),
                        static_cast<int>(copySize.height), copy.data(), ptrdiff_t{copySize.width} * 4);
    return copy;
}

FaceFound FindFaceToPlace(const std::vector<uint8_t>& copy, imaging::PictureSize copySize,
                          imaging::PictureSize upright) {
    FaceFound found;
    if (copy.empty() || upright.width == 0 || upright.height == 0) return found;
    const imaging::FaceSearch search = imaging::SharedFaceFinder().Find(copy.data(), copy.size(), copySize.width, copySize.height);
    if (search.status == imaging::FaceSearchStatus::TooSmall) {
        found.outcome = FaceSearchOutcome::Searched;
        return found;
    }
    if (search.status != imaging::FaceSearchStatus::Ok) return found;
    const double scaleX = static_cast<double>(upright.width) / copySize.width;
    const double scaleY = static_cast<double>(upright.height) / copySize.height;
    std::vector<imaging::FaceBox> faces;
    for (const imaging::FaceBox& box : search.faces) {
        const uint32_t left = ToUpright(box.left, scaleX, upright.width);
        const uint32_t right = ToUpright(double(box.left) + box.width, scaleX, upright.width);
        const uint32_t top = ToUpright(box.top, scaleY, upright.height);
        const uint32_t bottom = ToUpright(double(box.top) + box.height, scaleY, upright.height);
        if (right > left && bottom > top) faces.push_back({left, top, right - left, bottom - top, box.score});
    }
    found.outcome = FaceSearchOutcome::Searched;
    found.choice = ChooseFace(faces);
    return found;
}

const char* FaceFoundText(const FaceFound& found) {
    if (found.outcome == FaceSearchOutcome::Failed) return "人脸检测失败";
    return FaceChoiceText(found.choice.status);
}

const char* FacePlacementText(FacePlacementStatus status) {
    switch (status) {
    case FacePlacementStatus::Placed:
        return "";
    case FacePlacementStatus::FaceTooSmall:
        return "人脸过小，已按最大倍数放大";
    case FacePlacementStatus::FaceTooLarge:
        return "人脸过大，已按最小倍数缩小";
    case FacePlacementStatus::NotPlaced:
        return "无法按人脸定位";
    }
    return "";
}

FaceTarget FaceTargetInFrame(const ViewRect& frame) {
    return imaging::FaceTargetFromRule(imaging::kIdCardRule, frame.width, frame.height);
}
