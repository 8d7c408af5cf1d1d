// The group "批量修改分辨率": proportional mode, the output folder and the start of a run (the run
// itself: crop/resize/ResizeRun.h). Every change of the group's controls is published for
// the tasks, so each picture is resized as the group stands when its task starts. A sized photo
// preset stands in for 宽度 and 高度 and for the output choice: the tasks read it as fixed sides.
#include "crop/CropPage.h"

#include "crop/LogPanel.h"
#include "crop/resize/ResizeSettingsBoard.h"
#include "ui/ControlText.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "ui/PageHost.h"

void CropPage::PublishResizeSettings() {
    ResizeSnapshot snapshot;
    snapshot.settings.proportional = IsChecked(proportionalCheck_);
    snapshot.settings.byWidth = IsChecked(byWidthRadio_);
    snapshot.settings.byHeight = IsChecked(byHeightRadio_);
    snapshot.settings.width = ReadNumberFromControl(widthEdit_);
    snapshot.settings.height = ReadNumberFromControl(heightEdit_);
    snapshot.outputFolder = WindowText(resizeFolderEdit_);
    const PresetOutput preset = ChosenPresetOutput();
    if (preset.sized) {
        snapshot.settings.proportional = false;
        snapshot.settings.width = preset.width;
        snapshot.settings.height = preset.height;
    }
    snapshot.output = preset.format;
    // A run refuses to start with a refused window; one typed into while a run goes on (half way
    // through "14-40", say) leaves the tasks the window they had.
    if (!SizeLimitRefusal().empty()) {
        const OutputFormat before = resizeSettings_->Current().output;
        snapshot.output.minKilobytes = before.minKilobytes;
        snapshot.output.maxKilobytes = before.maxKilobytes;
    }
    resizeSettings_->Publish(snapshot);
}

void CropPage::ToggleProportional() {
    const bool proportional = IsChecked(proportionalCheck_);
    const bool byWidth = IsChecked(byWidthRadio_);
    EnableWindow(widthEdit_, !proportional || byWidth);
    EnableWindow(heightEdit_, !proportional || !byWidth);
    EnableWindow(byWidthRadio_, !proportional);
    EnableWindow(byHeightRadio_, !proportional);
}

void CropPage::ChooseResizeFolder() {
    const std::string folder = BrowseForFolder("选择目标目录");
    if (!folder.empty()) SetWindowTextA(resizeFolderEdit_, folder.c_str());
}

void CropPage::StartBatchResize() {
    if (resize_ != nullptr) {
        // Its button reads "停止" while it runs.
        host_.Runs().RequestStop();
        return;
    }
    // A second run would stop the pool under the first one's tasks.
    RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::BatchResize);
    if (!claim.Held()) return;
    ClearLog(log_);
    if (WindowText(resizeFolderEdit_).empty()) {
        ShowInfoMessage("请选择需要保存的路径");
        return;
    }
    if (const std::string refusal = SizeLimitRefusal(); !refusal.empty()) {
        ShowInfoMessage(refusal);
        return;
    }
    PublishResizeSettings();
    ResizeRun::Page page;
    page.rows = &rows_;
    page.log = log_;
    page.button = resizeButton_;
    page.window = host_.Window();
    auto run = std::make_unique<ResizeRun>(host_.Runs(), std::move(claim), page, resizeSettings_,
                                           ReadNumberFromControl(resizeThreadsEdit_),
                                           [this] { finishedResize_ = std::move(resize_); });
    ResizeRun* starting = run.get();
    resize_ = std::move(run);
    if (!starting->Start()) resize_.reset();
}
