// The crop view 动画框1: one sprite made from 动画物体1, loaded from the source list or a drop,
// dragged, zoomed in thousandths between 100 and 2000 and turned by quarter turns. The zoom
// limits' message box dispatches messages meanwhile.
#include "crop/CropPage.h"

#include "common/FileBytes.h"
#include "common/ProgramResource.h"
#include "concurrency/ProcessObjects.h"
#include "crop/view/CropView.h"
#include "ui/FileDropTarget.h"
#include "ui/Controls.h"
#include "ui/MessageBoxSeam.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
constexpr int32_t kZoomStep = 50, kZoomMax = 2000, kZoomMin = 100;
constexpr int kPanelDrawWidth = 304, kPanelDrawHeight = 365;

int32_t ClampToInt(int64_t value) {
    return static_cast<int32_t>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}
}  // namespace

std::string CropViewPlaceholderBytes() { return ProgramResourceBytes("CROP_PLACEHOLDER"); }

void CropPage::ReleasePicture() {
    viewState_.shownPath.clear();
    viewState_.pictureLoaded = false;
    ++viewState_.pictureSerial;
    if (view_ != nullptr) view_->SetSpritePicture(viewState_.spriteId, SpritePicture());
}

// The picture stretched over 304 x 365 at the panel's top-left corner, on white.
void CropPage::DrawOnCropPanel(const SpritePicture& picture) {
    HDC dc = DrawingPanelDC(cropPanel_);
    if (dc == nullptr) return;
    std::vector<uint32_t> pixels(size_t{kPanelDrawWidth} * kPanelDrawHeight, 0xFFFFFFFF);
    if (!picture.Empty()) {
        picture.ScaleWindow(kPanelDrawWidth, kPanelDrawHeight, 0, 0, kPanelDrawWidth, kPanelDrawHeight,
                            reinterpret_cast<uint8_t*>(pixels.data()), kPanelDrawWidth * 4);
        for (uint32_t& pixel : pixels) {
            // Premultiplied over white.
            const uint32_t clear = 255 - (pixel >> 24);
            pixel += clear | (clear << 8) | (clear << 16);
        }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPanelDrawWidth;
    info.bmiHeader.biHeight = -kPanelDrawHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, kPanelDrawWidth, kPanelDrawHeight, 0, 0, 0, kPanelDrawHeight, pixels.data(), &info,
                      DIB_RGB_COLORS);
    InvalidateRect(cropPanel_, nullptr, FALSE);
}

// A row's picture, read and decoded, into the view: its name and path in the boxes, a quarter of
// its size, unturned; the position is the previous picture's.
void CropPage::PlaceLoadedPicture(const std::string& path, const std::string& name, SpritePicture picture) {
    SetWindowTextA(nameEdit_, name.c_str());
    SetWindowTextA(sourcePathEdit_, path.c_str());
    viewState_.shownPath = picture.Empty() ? std::string() : path;
    viewState_.pictureLoaded = !picture.Empty();
    if (view_ != nullptr) view_->SetSpritePicture(viewState_.spriteId, std::move(picture));
    ResetZoom();
    ResetAngle();
    TheProcessHelper().TrimWorkingSet();
    PictureShown();
}

void CropPage::ApplyZoom() {
    if (view_ != nullptr) view_->SetSpriteScale(viewState_.spriteId, viewState_.zoomPermille, viewState_.zoomPermille);
}

void CropPage::SetUpCropView() {
    const uint64_t serial = viewState_.pictureSerial;
    viewState_ = CropViewState();
    viewState_.pictureSerial = serial + 1;
    if (view_ != nullptr) {
        viewState_.spriteId = view_->AddSprite(k动画物体1, 0, 0, true);
        view_->SetSpritePicture(viewState_.spriteId, CropViewPlaceholderBytes());
        const HWND window = viewWindow_;
        RegisterFileDropTarget(window, [window](const std::string& text) {
            // Through the view's notice, so the drop is handled as the window's other events are,
            // once the drop has returned to the program the files came from.
            if (CropView* target = CropView::FromWindow(window)) target->HandOnFilesDropped(text);
        });
    }
}

void CropPage::OpenSelectedInCropView() {
    const int row = SelectedSourceRow(list_);
    if (row < 0) return;
    const std::string path = rows_.Cell(row, SourceImageRow::图片路径);
    const std::string name = rows_.Cell(row, SourceImageRow::名称);
    ReleasePicture();
    // Decoded once for the panel and the view.
    SpritePicture picture = SpritePicture::Decode(ReadWholeFile(path));
    DrawOnCropPanel(picture);
    PlaceLoadedPicture(path, name, std::move(picture));
}

void CropPage::ResetZoom() {
    viewState_.zoomPermille = 1000 / 4;
    viewState_.wheelRest = 0;
    ApplyZoom();
}

void CropPage::ResetAngle() {
    viewState_.angleDegrees = 360;
    if (view_ != nullptr) view_->SetSpriteAngle(viewState_.spriteId, viewState_.angleDegrees);
}

void CropPage::ZoomIn() {
    viewState_.zoomPermille += kZoomStep;
    if (viewState_.zoomPermille > kZoomMax) {
        ShowInfoMessage("不能再大了，");
        viewState_.zoomPermille -= kZoomStep;
        return;
    }
    ApplyZoom();
}

void CropPage::ZoomOut() {
    viewState_.zoomPermille -= kZoomStep;
    if (viewState_.zoomPermille < kZoomMin) {
        ShowInfoMessage("不能再小了，");
        viewState_.zoomPermille += kZoomStep;
        return;
    }
    ApplyZoom();
}

void CropPage::ZoomByWheel(int distance) {
    // Smooth wheels and touchpads send a notch in several smaller messages: their distance adds
    // up, and each full notch is one step. A turn the other way starts afresh.
    if ((distance > 0) != (viewState_.wheelRest > 0)) viewState_.wheelRest = 0;
    viewState_.wheelRest += distance;
    for (; viewState_.wheelRest >= WHEEL_DELTA; viewState_.wheelRest -= WHEEL_DELTA) ZoomIn();
    for (; viewState_.wheelRest <= -WHEEL_DELTA; viewState_.wheelRest += WHEEL_DELTA) ZoomOut();
}

void CropPage::RotateQuarterTurn() {
    const int32_t previous = viewState_.angleDegrees;
    viewState_.angleDegrees = previous == 270 ? 0 : previous + 90;
    if (view_ != nullptr) view_->SetSpriteAngle(viewState_.spriteId, viewState_.angleDegrees);
}

void CropPage::BeginDrag(int x, int y) {
    viewState_.dragging = true;
    viewState_.dragSpriteX = view_ != nullptr ? view_->GetSpriteX(viewState_.spriteId) : 0;
    viewState_.dragSpriteY = view_ != nullptr ? view_->GetSpriteY(viewState_.spriteId) : 0;
    viewState_.dragMouseX = x;
    viewState_.dragMouseY = y;
}

void CropPage::DragTo(int x, int y) {
    if (!viewState_.dragging) return;
    const int64_t dx = int64_t{x} - viewState_.dragMouseX, dy = int64_t{y} - viewState_.dragMouseY;
    if (view_ != nullptr)
        view_->MoveSprite(viewState_.spriteId, ClampToInt(viewState_.dragSpriteX + dx),
                          ClampToInt(viewState_.dragSpriteY + dy));
}

void CropPage::EndDrag(int, int) { viewState_.dragging = false; }

void CropPage::LoadDroppedFile(const std::string& text) {
    // The boxes keep naming the row clicked before, whose picture the view no longer shows.
    ReleasePicture();
    if (view_ == nullptr) return;
    view_->SetSpritePicture(viewState_.spriteId, ReadWholeFile(text));
    viewState_.pictureLoaded = view_->State(viewState_.spriteId).pictureWidth > 0;
    PictureShown();
}

LRESULT CropPage::OnCropViewNotice(const NMHDR& header) {
    const CropViewEvent& event = reinterpret_cast<const CropViewEvent&>(header);
    switch (header.code) {
    case kCropViewButtonDown:
        BeginDrag(event.x, event.y);
        break;
    case kCropViewMouseMove:
        DragTo(event.x, event.y);
        break;
    case kCropViewButtonUp:
        EndDrag(event.x, event.y);
        break;
    case kCropViewWheel:
        ZoomByWheel(event.wheelDistance);
        break;
    case kCropViewFilesDropped:
        if (event.droppedText) LoadDroppedFile(*event.droppedText);
        break;
    }
    return 0;
}
