// "验证图片": every pending row of the record grid checked on the pool by a run of its own
// (VerificationRun.h), and the counts of the grid's results. The tasks and what they share:
// VerifyTask.h.
#include "verify/VerifyPage.h"

#include "ui/ControlText.h"
#include "ui/PageHost.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

int CountPendingRecords(const GridModel& model) { return model.EmptyCellCount(); }

std::string CountDoneResults(const GridModel& model) {
    return "成功：" + std::to_string(model.TalliedCount(kTallySucceeded)) + " 失败：" +
           std::to_string(model.TalliedCount(kTallyFailed));
}

std::string TallyResults(const GridModel& model) {
    int successes = 0, failures = 0;
    const int rows = model.RowCount();
    for (int row = 1; row < rows; ++row) {
        if (model.CellText(row, ImageRecord::结果) == "成功")
            ++successes;
        else
            ++failures;
    }
    return "成功：" + std::to_string(successes) + " 失败：" + std::to_string(failures);
}

bool VerifyPage::VerificationRunning() const { return verification_ != nullptr; }


void VerifyPage::RefreshVerificationLimits() {
    shared_->limitOn = IsChecked(limitCheck_);
    shared_->maxWidth = ReadNumberFromControl(maxWidthEdit_);
    shared_->maxHeight = ReadNumberFromControl(maxHeightEdit_);
}

void VerifyPage::StartVerification() {
    if (verification_ != nullptr || repair_ != nullptr) {
        // Its button reads "停止" while either runs.
        host_.Runs().RequestStop();
        return;
    }
    RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::Verification);
    if (!claim.Held()) return;  // another run: not built to run beside it
    RefreshVerificationLimits();
    lastVerificationHadRules_ = rules_.rules.Any();
    VerificationRun::Controls controls;
    controls.window = host_.Window();
    controls.statusLabel = statusLabel_;
    controls.resultLabel = resultLabel_;
    controls.button = verifyButton_;
    auto run = std::make_unique<VerificationRun>(host_.Runs(), std::move(claim), shared_, controls,
                                                 ReadNumberFromControl(threadsEdit_),
                                                 [this] { finishedVerification_ = std::move(verification_); });
    VerificationRun* starting = run.get();
    verification_ = std::move(run);
    if (!starting->Start()) verification_.reset();
}
