// "自动" and "加载时自动定位": the view's picture placed so that its face sits at the frame's face
// target (crop/FacePlacement.h), as if the user had zoomed and dragged it there.
//
// Threads: a search takes a few hundred milliseconds on a phone photo, longer than the window may
// stand still, so it runs on a thread of its own. The window thread draws the view's picture into
// the search's copy (crop/FaceSearch.h) and hands the thread that copy inside a job record it
// shares with it; the thread touches nothing else but the process-wide face finder. Its end is
// posted to the page's message window, unless the page has abandoned the job (the page is going),
// under the job's lock, so no post reaches a window that is gone or a handle used again. The page
// applies a result only to the picture it was made for: a load, a drop or the window's close
// meanwhile leaves it unused. One search at a time; a press meanwhile waits for its end.
#include "crop/CropPage.h"

#include "crop/FaceSearch.h"
#include "crop/view/CropView.h"
#include "ui/ControlText.h"

#include <mutex>
#include <thread>

struct CropPage::FaceSearchJob {
    uint64_t serial = 0;  // the picture searched
    imaging::PictureSize upright;
    imaging::PictureSize copySize;
    std::vector<uint8_t> copy;  // the search thread's until it ends
    std::mutex lock;
    HWND notify = nullptr;  // guarded by lock; nullptr once abandoned
    bool ended = false;     // guarded by lock
    FaceFound found;        // the thread's until ended, then the window thread's

    void Run() {
        FaceFound result = FindFaceToPlace(copy, copySize, upright);
        std::vector<uint8_t>().swap(copy);
        std::lock_guard<std::mutex> hold(lock);
        found = result;
        ended = true;
        if (notify != nullptr) PostMessageA(notify, kFaceSearchEnded, 0, 0);
    }
};

void CropPage::AbandonFaceSearch(const std::shared_ptr<FaceSearchJob>& job) {
    if (job == nullptr) return;
    std::lock_guard<std::mutex> hold(job->lock);
    job->notify = nullptr;
}

void CropPage::AutoPlace() {
    if (viewState_.pictureLoaded) SearchFaceInView();
}

void CropPage::PictureShown() {
    if (viewState_.pictureLoaded && IsChecked(autoPlaceCheck_)) SearchFaceInView();
}

void CropPage::SearchFaceInView() {
    faceSearchWanted_ = viewState_.pictureSerial;
    if (faceSearch_ == nullptr) StartFaceSearch();
}

void CropPage::StartFaceSearch() {
    const uint64_t wanted = faceSearchWanted_;
    faceSearchWanted_ = 0;
    const SpritePicture* picture = view_ != nullptr ? view_->PictureOf(viewState_.spriteId) : nullptr;
    if (wanted != viewState_.pictureSerial || !viewState_.pictureLoaded || picture == nullptr || picture->Empty())
        return;
    auto job = std::make_shared<FaceSearchJob>();
    job->serial = wanted;
    job->upright = {static_cast<uint32_t>(picture->Width()), static_cast<uint32_t>(picture->Height())};
    job->copySize = FaceSearchSize(job->upright);
    job->copy = FaceSearchCopy(*picture, job->copySize);
    job->notify = ticks_.Handle();
    faceSearch_ = job;
    // The thread holds its own share of the job: it may outlive the page, never the record.
    std::thread([job] { job->Run(); }).detach();
}

void CropPage::TakeFaceSearch() {
    if (faceSearch_ == nullptr) return;
    const std::shared_ptr<FaceSearchJob> job = faceSearch_;
    {
        std::lock_guard<std::mutex> hold(job->lock);
        if (!job->ended) return;
    }
    faceSearch_.reset();
    if (job->serial == viewState_.pictureSerial && viewState_.pictureLoaded) PlaceByFace(job->found, job->upright);
    if (faceSearchWanted_ != 0) StartFaceSearch();
}

void CropPage::PlaceByFace(const FaceFound& found, imaging::PictureSize upright) {
    if (found.outcome != FaceSearchOutcome::Searched || found.choice.status != FaceChoiceStatus::Chosen) {
        Log((std::string(" ") + FaceFoundText(found)).c_str());
        return;
    }
    const ViewRect frame = CropFrame();
    const FacePlacement placement = PlaceFace(found.choice.face, upright, frame, FaceTargetOf(frame));
    if (placement.status == FacePlacementStatus::NotPlaced) {
        Log((std::string(" ") + FacePlacementText(placement.status)).c_str());
        return;
    }
    // The placement is for the picture upright and unturned, at its own zoom and place.
    ResetAngle();
    viewState_.zoomPermille = placement.scale;
    viewState_.wheelRest = 0;
    ApplyZoom();
    if (view_ != nullptr) view_->MoveSprite(viewState_.spriteId, placement.x, placement.y);
    if (placement.status != FacePlacementStatus::Placed)
        Log((std::string(" ") + FacePlacementText(placement.status)).c_str());
}

FaceTarget CropPage::FaceTargetOf(const ViewRect& frame) const {
    // A preset's own rule, read from its pages, when it has one; else the identity card's.
    if (preset_ != nullptr && preset_->face.width > 0) return preset_->face;
    return FaceTargetInFrame(frame);
}
