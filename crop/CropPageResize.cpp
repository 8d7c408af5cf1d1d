// The group "批量修改分辨率": proportional mode, the output folder and the start of a run (the run
// itself: crop/resize/BatchResizeRun.h). Every change of the group's controls is published for
// the tasks, so each picture is resized as the group stands when its task starts.
#include "crop/CropPage.h"

#include "crop/LogPanel.h"
#include "crop/resize/BatchResizeRun.h"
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
    snapshot.output = ChosenOutput();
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
    // A second run would stop the pool under this one's tasks. While its own run is under way the
    // button reads "停止".
    const RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::BatchResize);
    if (!claim.Held()) {
        if (host_.Runs().Current() == RunKind::BatchResize) host_.Runs().RequestStop();
        return;
    }
    ClearLog(log_);
    if (WindowText(resizeFolderEdit_).empty()) {
        ShowInfoMessage("请选择需要保存的路径");
        return;
    }
    PublishResizeSettings();
    BatchResizeControls controls;
    controls.list = list_;
    controls.log = log_;
    controls.button = resizeButton_;
    controls.threadsEdit = resizeThreadsEdit_;
    RunBatchResize(host_, controls, resizeSettings_);
}
