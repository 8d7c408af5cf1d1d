#pragma once
// Finds frontal faces in a picture, so that a crop can be placed around the face.
//
// Threads: any number of threads may call Find on one FaceFinder at once. The constructor builds
// the detector (it unpacks its trained weights: about half a second under Wine) and nothing changes
// it afterwards; each Find searches with its own copy (a fraction of a millisecond), because a
// detector keeps its working state inside itself. The owner keeps the FaceFinder alive until every
// Find on it has returned.
//
// Work and memory are bounded whatever the picture's size: one pass over its pixels makes a grey
// working copy of at most kFaceSearchPixels, and the search runs on that copy. Pure C++, no
// Windows API; no exception leaves this module.

#include "imaging/decode/Orientation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

// The working copy's most pixels: a 3:4 portrait of any size is searched at 768 x 1024. The
// detector finds faces of at least 80 x 80 pixels in the copy, so a face is found from about a
// tenth of the picture's side (its geometric mean) upward. A picture smaller than this is enlarged
// up to twice, no more, so small faces in small pictures are found too.
constexpr uint64_t kFaceSearchPixels = 1024 * 768;

enum class FaceSearchStatus {
    Ok,           // the search ran; it may have found no face
    NotAPicture,  // a side of 0, or not exactly width x height x 4 bytes
    TooSmall,     // the working copy would be narrower or lower than the detector's window
    NoMemory,
    Failed,  // the detector could not be built, or failed otherwise
};

// In the picture's pixels, within the picture.
struct FaceBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double score = 0;  // the detector's confidence: 0 at its threshold, higher is surer
};

struct FaceSearch {
    FaceSearchStatus status = FaceSearchStatus::Failed;
    std::vector<FaceBox> faces;  // best first; empty unless Ok
};

class FaceFinder {
public:
    FaceFinder();
    ~FaceFinder();
    FaceFinder(const FaceFinder&) = delete;
    FaceFinder& operator=(const FaceFinder&) = delete;

    // Ok, or why the detector could not be built (then every Find gives that status).
    FaceSearchStatus Readiness() const { return readiness_; }

    // bgra: 32-bit pixels in the order blue, green, red, alpha, rows top-down, no padding (the
    // layout of DecodedPicture); alpha is ignored.
    FaceSearch Find(const uint8_t* bgra, size_t size, uint32_t width, uint32_t height) const;

private:
    struct Detector;
    std::unique_ptr<const Detector> detector_;
    FaceSearchStatus readiness_ = FaceSearchStatus::Failed;
};

const char* FaceSearchStatusName(FaceSearchStatus status);

// The finder every search of the program shares: built on first use (half a second), on whichever
// thread searches first, and never destroyed, so a search still running at the program's end has
// it to the last.
const FaceFinder& SharedFaceFinder();

// The size of the copy a photo of this upright size is best searched at: what the finder would work
// on had it the whole picture (kFaceSearchPixels), enlarged up to twice; at least 1 x 1.
PictureSize FaceSearchSize(PictureSize upright);

}  // namespace imaging
