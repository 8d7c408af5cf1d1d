#pragma once
// The face to place in a photo, found the one way "自动" and the batch crop both find it: the
// picture, at whatever resolution it is held (the view's whole decode, or the batch's decode shrunk
// by DCT scaling), is drawn into a copy of one size that follows from the photo's upright size
// alone, the finder searches that copy, and its boxes are given back in the upright photo's own
// pixels. So the two searches see nearly the same pixels and find the same face, and the
// placement (crop/FacePlacement.h) of the one is the placement of the other.
//
// Threads: FaceSearchCopy on the thread that holds the picture; FindFaceToPlace on any thread
// (the finder is shared, made on first use, and never destroyed, so a search still running at the
// program's end has it to the last).
#include "crop/FacePlacement.h"
#include "crop/view/SpritePicture.h"
#include "imaging/FaceFinder.h"
#include "imaging/decode/Orientation.h"

#include <cstdint>
#include <vector>

// The size of the copy searched for a photo of this upright size (imaging/FaceFinder.h).
using imaging::FaceSearchSize;

// The picture drawn at that size, in the finder's layout (blue, green, red, alpha, rows top-down);
// empty for an empty picture or without memory.
std::vector<uint8_t> FaceSearchCopy(const SpritePicture& picture, imaging::PictureSize copySize);

enum class FaceSearchOutcome {
    Searched,  // the choice says what was found
    Failed,    // the finder could not search (memory, a detector that would not build)
};

struct FaceFound {
    FaceSearchOutcome outcome = FaceSearchOutcome::Failed;
    FaceChoice choice;  // its face in the upright photo's pixels
};

// Searches a copy made by FaceSearchCopy and chooses the face to place. A copy too small for the
// finder's window holds no face.
FaceFound FindFaceToPlace(const std::vector<uint8_t>& copy, imaging::PictureSize copySize,
                          imaging::PictureSize upright);

// What the log says for a search that places nothing, or for a placement the zoom's limits held
// back; empty otherwise.
const char* FaceFoundText(const FaceFound& found);
const char* FacePlacementText(FacePlacementStatus status);

// The face target in a frame of the view: the identity card's photo shown as large as the frame
// holds it (PlainFrameFaceTarget for the plain frame).
FaceTarget FaceTargetInFrame(const ViewRect& frame);
