#include "imaging/FaceFinder.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms/interpolation.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace imaging {

// The prototype every search copies; only read once built.
struct FaceFinder::Detector {
    dlib::frontal_face_detector prototype = dlib::get_frontal_face_detector();
    unsigned long windowWidth = prototype.get_scanner().get_detection_window_width();
    unsigned long windowHeight = prototype.get_scanner().get_detection_window_height();
};

namespace {

using GreyImage = dlib::array2d<unsigned char>;

// Luma with the weights of ITU-R BT.601 in 8-bit fixed point (29 + 150 + 77 = 256).
inline uint32_t Grey(const uint8_t* pixel) {
    return (29u * pixel[0] + 150u * pixel[1] + 77u * pixel[2] + 128u) >> 8;
}

// Each working pixel is the mean of the block of picture pixels it covers. The blocks tile the
// picture (block i spans [i * side / target, (i + 1) * side / target) on each axis), so the only
// memory besides the copy is one row of sums. Needs target sides no larger than the picture's.
void ShrinkToGrey(const uint8_t* bgra, uint32_t width, uint32_t height, GreyImage& out) {
    const uint32_t targetWidth = static_cast<uint32_t>(out.nc());
    const uint32_t targetHeight = static_cast<uint32_t>(out.nr());
    std::vector<uint64_t> sums(targetWidth);
    for (uint32_t ty = 0; ty < targetHeight; ++ty) {
        const uint32_t y0 = static_cast<uint32_t>(uint64_t{ty} * height / targetHeight);
        const uint32_t y1 = static_cast<uint32_t>(uint64_t{ty + 1} * height / targetHeight);
        std::fill(sums.begin(), sums.end(), 0);
        for (uint32_t y = y0; y < y1; ++y) {
            const uint8_t* row = bgra + size_t{y} * width * 4;
            uint32_t x = 0;
            for (uint32_t tx = 0; tx < targetWidth; ++tx) {
                const uint32_t x1 = static_cast<uint32_t>(uint64_t{tx + 1} * width / targetWidth);
                uint64_t sum = 0;
                for (; x < x1; ++x) sum += Grey(row + size_t{x} * 4);
                sums[tx] += sum;
            }
        }
        for (uint32_t tx = 0; tx < targetWidth; ++tx) {
            const uint64_t x0 = uint64_t{tx} * width / targetWidth;
            const uint64_t x1 = uint64_t{tx + 1} * width / targetWidth;
            const uint64_t count = (x1 - x0) * (y1 - y0);
            out[ty][tx] = static_cast<unsigned char>((sums[tx] + count / 2) / count);
        }
    }
}

// A picture below the working size: grey at its own size (no larger than the working copy), then
// enlarged bilinearly.
void EnlargeToGrey(const uint8_t* bgra, uint32_t width, uint32_t height, GreyImage& out) {
    GreyImage grey(height, width);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bgra + size_t{y} * width * 4;
        for (uint32_t x = 0; x < width; ++x) grey[y][x] = static_cast<unsigned char>(Grey(row + size_t{x} * 4));
    }
    dlib::resize_image(grey, out);
}

// Rounds a working-copy edge to the picture's pixels, within [0, side].
uint32_t ToPicture(double edge, double scale, uint32_t side) {
    return static_cast<uint32_t>(std::clamp(std::round(edge * scale), 0.0, static_cast<double>(side)));
}

}  // namespace

FaceFinder::FaceFinder() {
    try {
        detector_ = std::make_unique<const Detector>();
        readiness_ = FaceSearchStatus::Ok;
    } catch (const std::bad_alloc&) {
        readiness_ = FaceSearchStatus::NoMemory;
    } catch (...) {
        readiness_ = FaceSearchStatus::Failed;
    }
}

FaceFinder::~FaceFinder() = default;

FaceSearch FaceFinder::Find(const uint8_t* bgra, size_t size, uint32_t width, uint32_t height) const {
    FaceSearch result;
    if (readiness_ != FaceSearchStatus::Ok) {
        result.status = readiness_;
        return result;
    }
    // Both sides are below 2^32, so the pixel count cannot overflow; the byte count can.
    const uint64_t pixels = uint64_t{width} * height;
    if (bgra == nullptr || pixels == 0 || pixels > std::numeric_limits<size_t>::max() / 4 || size != pixels * 4) {
        result.status = FaceSearchStatus::NotAPicture;
        return result;
    }
    // One scale for both sides keeps faces square. factor <= 2 and factor^2 * pixels <= the
    // working size, so neither side can exceed what a uint32_t holds.
    const double factor = std::min(2.0, std::sqrt(static_cast<double>(kFaceSearchPixels) / static_cast<double>(pixels)));
    const uint32_t workWidth = static_cast<uint32_t>(std::floor(width * factor));
    const uint32_t workHeight = static_cast<uint32_t>(std::floor(height * factor));
    if (workWidth < detector_->windowWidth || workHeight < detector_->windowHeight) {
        result.status = FaceSearchStatus::TooSmall;
        return result;
    }
    try {
        GreyImage work(workHeight, workWidth);
        if (workWidth <= width && workHeight <= height) {
            ShrinkToGrey(bgra, width, height, work);
        } else {
            EnlargeToGrey(bgra, width, height, work);
        }
        dlib::frontal_face_detector detector = detector_->prototype;
        std::vector<std::pair<double, dlib::rectangle>> found;
        detector(work, found);

        // Each side's own scale, since rounding made the copy's sides not exactly proportional.
        const double scaleX = static_cast<double>(width) / workWidth;
        const double scaleY = static_cast<double>(height) / workHeight;
        for (const auto& [score, box] : found) {
            const uint32_t left = ToPicture(static_cast<double>(box.left()), scaleX, width);
            const uint32_t right = ToPicture(static_cast<double>(box.right()) + 1, scaleX, width);
            const uint32_t top = ToPicture(static_cast<double>(box.top()), scaleY, height);
            const uint32_t bottom = ToPicture(static_cast<double>(box.bottom()) + 1, scaleY, height);
            if (right > left && bottom > top) result.faces.push_back({left, top, right - left, bottom - top, score});
        }
        std::stable_sort(result.faces.begin(), result.faces.end(),
                         [](const FaceBox& a, const FaceBox& b) { return a.score > b.score; });
        result.status = FaceSearchStatus::Ok;
    } catch (const std::bad_alloc&) {
        result = FaceSearch{FaceSearchStatus::NoMemory, {}};
    } catch (...) {
        result = FaceSearch{FaceSearchStatus::Failed, {}};
    }
    return result;
}

const char* FaceSearchStatusName(FaceSearchStatus status) {
    switch (status) {
        case FaceSearchStatus::Ok: return "Ok";
        case FaceSearchStatus::NotAPicture: return "NotAPicture";
        case FaceSearchStatus::TooSmall: return "TooSmall";
        case FaceSearchStatus::NoMemory: return "NoMemory";
        case FaceSearchStatus::Failed: return "Failed";
    }
    return "?";
}

const FaceFinder& SharedFaceFinder() {
    static const FaceFinder* finder = new FaceFinder;
    return *finder;
}

PictureSize FaceSearchSize(PictureSize upright) {
    const double pixels = static_cast<double>(upright.width) * upright.height;
    if (pixels <= 0) return {};
    const double factor = std::min(2.0, std::sqrt(static_cast<double>(kFaceSearchPixels) / pixels));
    return {std::max<uint32_t>(1, static_cast<uint32_t>(std::floor(upright.width * factor))),
            std::max<uint32_t>(1, static_cast<uint32_t>(std::floor(upright.height * factor)))};
}

}  // namespace imaging
