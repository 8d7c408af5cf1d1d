// "修复不合格照片…": the failed rows' files repaired to the chosen rules into a folder by a run of
// its own (RepairRun.h), the user told what came of it, and that folder verified with the same
// rules, so the counts show how many now pass.
#include "verify/VerifyPage.h"

#include "common/PathText.h"
#include "ui/ControlText.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "imaging/PhotoPresets.h"
#include "ui/PageHost.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

namespace {
// The message names at most this many files that could not be repaired, and counts the rest.
constexpr size_t kNamedFailures = 10;

std::string RepairMessage(const RepairRun::Summary& summary) {
    const std::string counts = "已修复 " + std::to_string(summary.repaired) + " 张，无法修复 " +
                               std::to_string(summary.notRepaired.size()) + " 张";
    std::string text = summary.stopped ? "任务已停止：停止前" + counts + "，未处理 " +
                                             std::to_string(summary.notReached) + " 张"
                                       : counts;
    // Which way each was cut: a repaired photo whose face sits off-centre is not a surprise.
    if (summary.repaired > 0)
        text += "\n按人脸裁剪 " + std::to_string(summary.byFace) + " 张，按中心裁剪 " +
                std::to_string(summary.repaired - summary.byFace) + " 张";
    for (size_t i = 0; i < summary.notRepaired.size() && i < kNamedFailures; ++i)
        text += "\n" + summary.notRepaired[i].name + "：" + summary.notRepaired[i].reason;
    if (summary.notRepaired.size() > kNamedFailures)
        text += "\n等 " + std::to_string(summary.notRepaired.size() - kNamedFailures) + " 张";
    return text;
}
}  // namespace

void VerifyPage::RepairFailedPhotos() {
    // The rules are what the files are made to keep; the menu greys the item without them.
    if (!rules_.rules.Any() || !lastVerificationHadRules_) return;
    RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::Repair);
    if (!claim.Held()) return;
    // The rows asked about, taken now: the run works on this list, never on the grid.
    std::vector<RepairRun::Row> rows;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) == "失败")
            rows.push_back({grid_->CellText(row, ImageRecord::文件路径), grid_->CellText(row, ImageRecord::文件名)});
    }
    if (rows.empty()) return;
    const std::string folder = BrowseForFolder("选择修复后照片的存放目录");
    if (folder.empty()) return;
    RepairSettings settings;
    settings.rules = rules_.rules;
    settings.cap = {IsChecked(limitCheck_), ReadNumberFromControl(maxWidthEdit_), ReadNumberFromControl(maxHeightEdit_)};
    if (const imaging::PhotoPreset* preset = imaging::FindPhotoPreset(rules_.preset)) settings.faceRule = preset->face;
    settings.folder = EndsWithBackslash(folder) ? folder : folder + "\\";
    RepairRun::Controls controls;
    controls.window = host_.Window();
    controls.statusLabel = statusLabel_;
    controls.button = verifyButton_;
    auto ended = [this, folder](const RepairRun::Summary& summary, RunOwner::Claim endedClaim) {
        finishedRepair_ = std::move(repair_);
        FinishRepair(summary, std::move(endedClaim), folder);
    };
    auto run = std::make_unique<RepairRun>(host_.Runs(), std::move(claim), std::move(rows), std::move(settings),
                                           controls, ReadNumberFromControl(threadsEdit_), ended);
    RepairRun* starting = run.get();
    repair_ = std::move(run);
    if (!starting->Start()) repair_.reset();
}

void VerifyPage::FinishRepair(const RepairRun::Summary& summary, RunOwner::Claim claim, const std::string& folder) {
    // A close waits for this run alone: nothing more begins, and no message holds it up.
    if (host_.ClosePending()) return;
    // Told while the claim is held, so no other run begins from inside the message's loop.
    ShowInfoMessage(RepairMessage(summary));
    claim.Release();
    if (host_.ClosePending()) return;
    scanFolder_ = folder;
    ScanChosenFolder();
    StartVerification();
}
