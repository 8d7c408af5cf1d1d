// "存放路径" and "裁剪图片": what the crop view shows, saved into the storage folder, and the
// source deleted when that was asked for and is safe. Each step is logged.
#include "crop/CropPage.h"

#include "common/FileBytes.h"
#include "common/FolderFiles.h"
#include "common/PathText.h"
#include "common/TimeText.h"
#include "crop/LogPanel.h"
#include "crop/batch/BatchCropTask.h"
#include "crop/view/CropView.h"
#include "imaging/ImageProbe.h"
#include "ui/ControlText.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "ui/PageHost.h"

#include <new>

namespace {
// A source that will not go (read-only, held open by another program) is given up after this.
constexpr DWORD kDeletionPatienceMs = 2000;

// What the view shows inside a preset's frame, opaque; empty when the frame lies outside it.
imaging::DecodedPicture FramePixels(const CropView& view, const RECT& frame) {
    imaging::DecodedPicture shown;
    RECT client = {}, area = {};
    GetClientRect(view.Window(), &client);
    if (!IntersectRect(&area, &frame, &client)) return shown;
    shown.width = static_cast<uint32_t>(area.right - area.left);
    shown.height = static_cast<uint32_t>(area.bottom - area.top);
    shown.bgra.resize(size_t{shown.width} * shown.height * 4);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(shown.bgra.data());
    view.Render(area, view.BackgroundColor(), pixels, shown.width);
    for (size_t i = 0; i < size_t{shown.width} * shown.height; ++i) pixels[i] |= 0xFF000000u;
    shown.status = imaging::DecodeStatus::Ok;
    shown.format = imaging::PictureFormat::Bmp;
    return shown;
}

}  // namespace

void CropPage::Log(const char* text) { AppendLogLine(log_, FormatNow() + text); }

ViewRect CropPage::CropFrame() const {
    RECT client = {};
    GetClientRect(viewWindow_, &client);
    ViewRect whole = {0, 0, static_cast<int>(client.right), static_cast<int>(client.bottom)};
    if (view_ == nullptr || !view_->Frame()) return whole;
    const RECT& frame = *view_->Frame();
    return {static_cast<int>(frame.left), static_cast<int>(frame.top), static_cast<int>(frame.right - frame.left),
            static_cast<int>(frame.bottom - frame.top)};
}

// A row the batch crop left to the hand (no face, or several) is done once its picture is saved.
void CropPage::MarkHandCropped(const std::string& sourcePath) {
    for (int row = rows_.FindRowByCell(sourcePath, SourceImageRow::图片路径); row >= 0;
         row = rows_.FindRowByCell(sourcePath, SourceImageRow::图片路径, row + 1)) {
        const std::string& state = rows_.Cell(row, SourceImageRow::状态);
        if (state == FaceChoiceText(FaceChoiceStatus::NoFace) || state == FaceChoiceText(FaceChoiceStatus::SeveralFaces))
            rows_.SetCell(row, SourceImageRow::状态, kCroppedState);
    }
}

void CropPage::ChooseCropFolder() {
    const std::string folder = BrowseForFolder("选择裁剪图片存放路径");
    if (!folder.empty()) SetWindowTextA(storageEdit_, folder.c_str());
}

void CropPage::SaveCrop() {
    const std::string sourcePath = WindowText(sourcePathEdit_);
    const std::string name = WindowText(nameEdit_);
    const std::string folder = WindowText(storageEdit_);
    ClearLog(log_);
    const std::string firstPart = FirstNamePart(name);
    if (folder.empty()) {
        ShowInfoMessage("请选择存放路径");
        return;
    }

    // A refused window of kilobytes writes nothing.
    if (const std::string refusal = SizeLimitRefusal(); !refusal.empty()) {
        ShowInfoMessage(refusal);
        return;
    }

    // Taken before any question: the crop is what the view showed at the click.
    const PresetOutput preset = ChosenPresetOutput();
    std::string picture;
    imaging::DecodedPicture framed;
    if (view_ != nullptr && preset.sized) {
        framed = FramePixels(*view_, view_->Frame().value_or(RECT{}));
    } else if (view_ != nullptr) {
        RECT client = {};
        GetClientRect(viewWindow_, &client);
        picture = view_->RenderRegion(0, 0, client.right, client.bottom, view_->BackgroundColor());
    }
    // A folder that already ends in its separator (a drive's root) takes no second one.
    const std::string into = folder + (EndsWithBackslash(folder) ? "" : "\\");
    std::string target = into + firstPart + ".jpg";
    const bool deletion = IsChecked(deleteCheck_);
    // The source may go only when the view shows the picture decoded from it: after a file that
    // did not decode, or a drop, the boxes still name a file the crop was not made from.
    const bool shown = !sourcePath.empty() && viewState_.shownPath == sourcePath;
    const bool overSource = SamePath(sourcePath, target);
    // Written over its source, the crop replaces it: only what deleting the source would allow.
    if (overSource && !(deletion && shown)) {
        Log(" 未保存：存放的文件即原图片");
        ShowInfoMessage("未保存：存放的文件即原图片，请选择其他存放路径");
        return;
    }
    // Another file of that name (an earlier crop of "张三.户口.jpg" for "张三.身份证.jpg", or a
    // 001.jpg beside the 001.png cropped) is replaced only when the user says so; otherwise the
    // crop takes the first free "<name> (2).jpg".
    if (!overSource && FileExists(target) && !(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) &&
        !AskYesNo("已存在同名文件：" + target.substr(into.size()) + "，是否覆盖？"))
        target = into + FreeNameIn(into, firstPart + ".jpg");
    // The log and the messages name the file when it is not the one the name gives.
    const std::string renamed = target == into + firstPart + ".jpg" ? std::string() : "，已保存为：" + target;
    // As the page's output choice has it: the view's BMP file image, or its JPEG; under a preset
    // what its frame shows at its size, as its JPEG.
    const OutputFile file = preset.sized ? MakePresetFile(framed, preset) : MakeOutputFile(picture, preset.format);
    if (!file.failure.empty()) {
        Log((" 保存图片失败：" + file.failure).c_str());
        ShowInfoMessage("保存失败：" + target + "，" + file.failure);
        return;
    }
    if (file.bytes.empty() || !WriteWholeFile(target, file.bytes)) {
        Log(" 保存图片失败");
        ShowInfoMessage("保存失败：" + target);
        return;
    }
    Log(renamed.empty() ? " 修改图片成功" : (" 修改图片成功：" + target).c_str());
    if (shown) MarkHandCropped(sourcePath);
    auto tell = [&renamed](const std::string& text) { ShowInfoMessage(text + renamed); };

    if (!deletion) {
        tell("保存成功");
        return;
    }
    if (sourcePath.empty()) {
        tell("没有删除路径");
        return;
    }
    // The crop was written over its own source: deleting the source would delete the crop.
    if (overSource) {
        tell("保存成功");
        return;
    }
    if (!FileExists(sourcePath)) {
        tell("文件不存在，删除失败");
        return;
    }
    if (!shown) {
        Log(" 原图片未删除：视图未显示该图片");
        tell("保存成功，原图片未删除：视图未显示该图片");
        return;
    }
    DeleteFileA(sourcePath.c_str());
    if (!FileExists(sourcePath)) {
        Log(" 文件已删除");
        tell("文件已删除");
        return;
    }
    // Held open, or read-only: tried again on the page's ticks while the window answers (a newer
    // save's source takes its place).
    deletion_ = std::make_unique<Deletion>(Deletion{sourcePath, renamed, GetTickCount()});
    StartTicks();
}

void CropPage::TryDeletingAgain() {
    if (deletion_ == nullptr) return;
    DeleteFileA(deletion_->path.c_str());
    const bool gone = !FileExists(deletion_->path);
    if (!gone && GetTickCount() - deletion_->since < kDeletionPatienceMs) return;
    const std::string renamed = deletion_->renamed;
    deletion_.reset();
    Log(gone ? " 文件已删除" : " 文件删除失败");
    ShowInfoMessage((gone ? "文件已删除" : "文件删除失败") + renamed);
}
