// "验证图片": every pending row of the record grid checked on the pool. The window thread hands
// out the rows and polls while dispatching messages; it never takes CriticalLock. The tasks and
// what they share: VerifyTask.h.
#include "verify/VerifyPage.h"

#include "common/TimeText.h"
#include "concurrency/PoolRun.h"
#include "concurrency/ProcessObjects.h"
#include "ui/ControlText.h"
#include "ui/Controls.h"
#include "ui/PageHost.h"
#include "ui/TaskbarProgress.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

namespace {

// Hands row k to the pool with its marks in place first: a task that finishes at once must not
// have its "已完成" overwritten by them.
void HandOutRow(const std::shared_ptr<VerifyRunShared>& run, int k) {
    GridModel& model = *run->model;
    auto args = std::make_unique<VerifyTaskArgs>();
    args->path = model.CellText(k, ImageRecord::文件路径);
    args->run = run;
    model.SetCellText(k, ImageRecord::状态, "正在执行");
    model.SetCellText(k, ImageRecord::验证时间, FormatNow());
    if (ThePool().Submit(&VerifyTask, k, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
    } else {
        model.SetCellText(k, ImageRecord::状态, "");
    }
}

// The live counts are refreshed this often.
constexpr DWORD kProgressIntervalMs = 250;

// Rows whose 结果 says how they went, as the grid keeps count of them (ResetRecordGrid).
int DoneRecords(const GridModel& model) {
    return model.TalliedCount(kTallySucceeded) + model.TalliedCount(kTallyFailed);
}
}  // namespace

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

bool VerifyPage::VerificationRunning() const { return host_.Runs().Current() == RunKind::Verification; }

bool VerifyPage::RowsInUse() const {
    const RunKind run = host_.Runs().Current();
    return run == RunKind::Verification || run == RunKind::MoveFailedFiles;
}

void VerifyPage::RefreshVerificationLimits() {
    run_->limitOn = IsChecked(limitCheck_);
    run_->maxWidth = ReadNumberFromControl(maxWidthEdit_);
    run_->maxHeight = ReadNumberFromControl(maxHeightEdit_);
}

void VerifyPage::StartVerification() {
    const RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::Verification);
    if (!claim.Held()) {
        // While its run is under way the button reads "停止". Presses during the batch resize are
        // ignored: the run is not built for re-entry.
        if (VerificationRunning()) host_.Runs().RequestStop();
        return;
    }
    RefreshVerificationLimits();
    const std::shared_ptr<VerifyRunShared> run = run_;
    const GridModel& model = *run->model;
    RunOwner& runs = host_.Runs();
    const HWND statusLabel = statusLabel_, resultLabel = resultLabel_, button = verifyButton_;
    const HWND window = host_.Window();
    const int doneBefore = DoneRecords(model);
    int total = 0;
    bool handingOut = true;
    DWORD shownAt = 0;

    PoolRunSteps steps;
    steps.maxThreads = ReadNumberFromControl(threadsEdit_);
    steps.started = [&] {
        total = CountPendingRecords(model);
        SetColoredText(statusLabel, "正在执行检测.....", kTextRed);
        SetWindowTextA(button, "停止");
    };
    steps.countPending = [run] { return CountPendingRecords(*run->model); };
    // Rows go out from the bottom up: the lowest pending row first. Straight after a scan or a
    // clear the pending rows are rows 1 to k, and that row is row k; after a stop, or a sort,
    // pending rows may lie anywhere. No row becomes pending during a run (clearing and scanning
    // wait for its end), and a row the pool refused is pending again where the search stands, so
    // the search only moves up: the hand-out costs the same per row however large the grid is.
    int lowest = model.RowCount() - 1;
    steps.handOut = [run, &lowest](int) {
        const GridModel& rows = *run->model;
        while (lowest >= 1 && !rows.CellText(lowest, ImageRecord::状态).empty()) --lowest;
        if (lowest >= 1) HandOutRow(run, lowest);
    };
    steps.waitBetweenPasses = true;
    steps.allHandedOut = [&] {
        handingOut = false;
        SetColoredText(statusLabel, "任务完成", kTextGreen);
    };
    steps.cancelled = [this] { return host_.Closing(); };
    steps.stopRequested = [&runs] { return runs.StopRequested(); };
    steps.progress = [&] {
        if (GetTickCount() - shownAt < kProgressIntervalMs) return;
        shownAt = GetTickCount();
        if (handingOut && runs.StopRequested()) SetColoredText(statusLabel, "正在停止.....", kTextRed);
        const std::string counts = "验证结果：" + CountDoneResults(model);
        if (WindowText(resultLabel) != counts) SetWindowTextA(resultLabel, counts.c_str());
        ShowTaskbarProgress(window, DoneRecords(model) - doneBefore, total);
    };
    const PoolRunEnd end = RunRowsOnPool(ThePool(), steps);
    if (end == PoolRunEnd::NotStarted || end == PoolRunEnd::Cancelled) return;
    SetWindowTextA(button, "验证图片");
    switch (end) {
    case PoolRunEnd::Completed:
        SetWindowTextA(resultLabel, ("验证结果：" + TallyResults(model)).c_str());
        ClearTaskbarProgress(window);
        TheProcessHelper().TrimWorkingSet();
        break;
    case PoolRunEnd::Stopped:
        // The rows not handed out stay pending: the next press goes on with them.
        SetColoredText(statusLabel, "任务已停止", kTextRed);
        SetWindowTextA(resultLabel, ("验证结果：" + CountDoneResults(model)).c_str());
        ShowTaskbarPaused(window, DoneRecords(model) - doneBefore, total);
        break;
    default:
        ClearTaskbarProgress(window);
        break;
    }
}
