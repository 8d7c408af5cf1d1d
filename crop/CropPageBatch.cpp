// "批量裁剪": every pending row cropped by its face into the storage folder, as "自动" then
// "裁剪图片" would crop it (the run and its tasks: crop/batch/).
#include "crop/CropPage.h"

#include "crop/FaceSearch.h"
#include "crop/LogPanel.h"
#include "crop/view/CropView.h"
#include "ui/ControlText.h"
#include "ui/MessageBoxSeam.h"
#include "ui/PageHost.h"

void CropPage::StartBatchCrop() {
    if (batchCrop_ != nullptr) {
        // Its button reads "停止" while it runs.
        host_.Runs().RequestStop();
        return;
    }
    // A second run would stop the pool under the first one's tasks.
    RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::BatchCrop);
    if (!claim.Held()) return;
    // As "裁剪图片" begins.
    ClearLog(log_);
    BatchCropSettings settings;
    settings.folder = WindowText(storageEdit_);
    if (settings.folder.empty()) {
        ShowInfoMessage("请选择存放路径");
        return;
    }
    // A refused window of kilobytes crops nothing, as it saves nothing.
    if (const std::string refusal = SizeLimitRefusal(); !refusal.empty()) {
        ShowInfoMessage(refusal);
        return;
    }
    settings.where.frame = CropFrame();
    settings.where.target = FaceTargetOf(settings.where.frame);
    if (view_ != nullptr) settings.where.background = view_->BackgroundColor();
    settings.output = ChosenPresetOutput();
    settings.deleteSources = IsChecked(deleteCheck_);
    BatchCropRun::Page page;
    page.rows = &rows_;
    page.log = log_;
    page.button = batchCropButton_;
    page.window = host_.Window();
    auto run = std::make_unique<BatchCropRun>(host_.Runs(), std::move(claim), page, std::move(settings),
                                              ReadNumberFromControl(resizeThreadsEdit_),
                                              [this] { finishedBatchCrop_ = std::move(batchCrop_); });
    BatchCropRun* starting = run.get();
    batchCrop_ = std::move(run);
    if (!starting->Start()) batchCrop_.reset();
}
