#include "crop/batch/FaceCrop.h"

#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/UprightDecode.h"

#include <algorithm>

namespace {
// The upright photo's size without decoding it: a JPEG's frame header turned by its orientation.
// Zero for anything else (which decodes whole at any scale).
imaging::PictureSize UprightSizeOfJpeg(const uint8_t* data, size_t size) {
    const imaging::JpegFacts facts = imaging::ReadJpegFacts(data, size);
    if (!facts.isJpeg || facts.width == 0 || facts.height == 0) return {};
    return imaging::UprightSize(facts.width, facts.height, imaging::ViewerOrientation(data, size));
}
}  // namespace

FaceCrop CropByFace(const std::string& bytes, const FaceCropFrame& where) {
    FaceCrop crop;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    imaging::PictureSize upright = UprightSizeOfJpeg(data, bytes.size());
    const imaging::PictureSize copySize = FaceSearchSize(upright);
    // A side of 0 (not a JPEG) asks for the whole picture.
    imaging::DecodedPicture decoded =
        imaging::DecodeUprightAtLeast(data, bytes.size(), copySize.width, copySize.height);
    if (decoded.status != imaging::DecodeStatus::Ok) return crop;
    if (upright.width == 0 || decoded.width > upright.width || decoded.height > upright.height) {
        upright = {decoded.width, decoded.height};
    }
    crop.upright = upright;
    SpritePicture picture(std::move(decoded));
    if (picture.Empty()) return crop;

    FaceFound found;
    {
        const imaging::PictureSize searched = FaceSearchSize(upright);
        found = FindFaceToPlace(FaceSearchCopy(picture, searched), searched, upright);
    }
    if (found.outcome == FaceSearchOutcome::Failed) {
        crop.status = FaceCropStatus::SearchFailed;
        return crop;
    }
    if (found.choice.status != FaceChoiceStatus::Chosen) {
        crop.status = found.choice.status == FaceChoiceStatus::NoFace ? FaceCropStatus::NoFace
                                                                     : FaceCropStatus::SeveralFaces;
        return crop;
    }
    crop.placement = PlaceFace(found.choice.face, upright, where.frame, where.target);
    if (crop.placement.status == FacePlacementStatus::NotPlaced) {
        crop.status = FaceCropStatus::NotPlaced;
        return crop;
    }
    PicturePlace place;
    place.x = crop.placement.x;
    place.y = crop.placement.y;
    place.drawnWidth = static_cast<int>(DrawnSide(upright.width, crop.placement.scale));
    place.drawnHeight = static_cast<int>(DrawnSide(upright.height, crop.placement.scale));
    // A small face drawn large needs more of the photo than the search did: decoded again, at the
    // least scale that holds the drawn size (the first decode gone before).
    const bool shrunk = uint32_t(picture.Width()) < upright.width || uint32_t(picture.Height()) < upright.height;
    if (shrunk && (place.drawnWidth > picture.Width() || place.drawnHeight > picture.Height())) {
        picture = SpritePicture();
        picture = SpritePicture(imaging::DecodeUprightAtLeast(
            data, bytes.size(), std::min<uint32_t>(place.drawnWidth, upright.width),
            std::min<uint32_t>(place.drawnHeight, upright.height)));
        if (picture.Empty()) return crop;
    }
    const RECT area = {where.frame.left, where.frame.top, where.frame.left + where.frame.width,
                       where.frame.top + where.frame.height};
    crop.bmp = RenderPlacedPicture(picture, place, area, where.background);
    if (crop.bmp.empty()) return crop;
    crop.status = FaceCropStatus::Cropped;
    return crop;
}

const char* FaceCropFailureText(FaceCropStatus status) {
    switch (status) {
    case FaceCropStatus::Cropped:
        return "";
    case FaceCropStatus::Undecodable:
        return "无法解码";
    case FaceCropStatus::SearchFailed:
        return "人脸检测失败";
    case FaceCropStatus::NoFace:
        return "未检测到人脸";
    case FaceCropStatus::SeveralFaces:
        return "检测到多张人脸";
    case FaceCropStatus::NotPlaced:
        return "无法按人脸定位";
    }
    return "";
}
