#pragma once
// One photo cropped by its face as "自动" and "裁剪图片" would crop it, without a view: the file's
// bytes decoded upright at the least DCT scale the search and the drawing need, the face found and
// chosen (crop/FaceSearch.h), placed in the frame (crop/FacePlacement.h), and the frame rendered as
// the view renders its picture (crop/view/PlacedPicture.h).
//
// Memory: the picture is held at the least eighth of its size that holds the search's copy and
// the drawn picture's size, never more than one decode of it at a time (a second, larger decode is
// made only when a small face is drawn larger than the first one holds, after the first is gone).
//
// Pure: no window; any thread.
#include "crop/FacePlacement.h"
#include "crop/FaceSearch.h"
#include "crop/view/PlacedPicture.h"

#include <windows.h>

#include <string>

// Where and how a batch crop renders: the frame of the view that the save writes, the face's
// target in it, and the view's background.
struct FaceCropFrame {
    ViewRect frame = kPlainFrame;
    FaceTarget target;
    COLORREF background = RGB(255, 255, 255);
};

enum class FaceCropStatus {
    Cropped,
    Undecodable,   // no picture in the bytes
    SearchFailed,  // the finder could not search
    NoFace,
    SeveralFaces,
    NotPlaced,  // a face the placement cannot take (crop/FacePlacement.h, NotPlaced)
};

struct FaceCrop {
    FaceCropStatus status = FaceCropStatus::Undecodable;
    FacePlacement placement;  // when Cropped: Placed, or held back by the zoom's limits
    imaging::PictureSize upright;  // the photo's upright size
    std::string bmp;          // when Cropped: the frame as a BMP file image (CropView::RenderRegion's)
};

FaceCrop CropByFace(const std::string& bytes, const FaceCropFrame& where);

// The state a row takes and what its log line says, for a crop that is not Cropped.
const char* FaceCropFailureText(FaceCropStatus status);
