#include "verify/VerificationRun.h"

#include "common/TimeText.h"
#include "concurrency/ProcessObjects.h"
#include "ui/ControlText.h"
#include "ui/Controls.h"
#include "ui/TaskbarProgress.h"
#include "verify/GridModel.h"
#include "verify/ImageRecord.h"
#include "verify/VerifyPage.h"

namespace {
// Rows whose 结果 says how they went, as the grid keeps count of them (ResetRecordGrid).
int DoneRecords(const GridModel& model) {
    return model.TalliedCount(kTallySucceeded) + model.TalliedCount(kTallyFailed);
}
}  // namespace

VerificationRun::VerificationRun(RunOwner& owner, RunOwner::Claim claim, std::shared_ptr<VerifyRunShared> shared,
                                 const Controls& controls, int maxThreads, std::function<void()> ended)
    : owner_(owner),
      claim_(std::move(claim)),
      shared_(std::move(shared)),
      controls_(controls),
      ended_(std::move(ended)),
      run_(ThePool(), [this, maxThreads] {
          PoolRun::Steps steps;
          steps.maxThreads = maxThreads;
          steps.started = [this] {
              SetColoredText(controls_.statusLabel, "正在执行检测.....", kTextRed);
              SetWindowTextA(controls_.button, "停止");
          };
          steps.countPending = [this] { return CountPendingRecords(*shared_->model); };
          steps.handOut = [this] { HandOutLowestPending(); };
          steps.allHandedOut = [this] {
              handingOut_ = false;
              SetColoredText(controls_.statusLabel, "任务完成", kTextGreen);
          };
          steps.stopRequested = [this] { return owner_.StopRequested(); };
          steps.progress = [this] { ShowProgress(); };
          steps.finished = [this](PoolRunEnd end) { Finish(end); };
          return steps;
      }()) {}

bool VerificationRun::Start() {
    const GridModel& model = *shared_->model;
    doneBefore_ = DoneRecords(model);
    lowest_ = model.RowCount() - 1;
    total_ = CountPendingRecords(model);
    return run_.Start();  // a run that cannot start leaves the page as it was
}

// The row's marks go in first: a task that finishes at once must not have its "已完成"
// overwritten by them.
void VerificationRun::HandOutLowestPending() {
    GridModel& model = *shared_->model;
    while (lowest_ >= 1 && !model.CellText(lowest_, ImageRecord::状态).empty()) --lowest_;
    if (lowest_ < 1) return;
    auto args = std::make_unique<VerifyTaskArgs>();
    args->path = model.CellText(lowest_, ImageRecord::文件路径);
    args->run = shared_;
    model.SetCellText(lowest_, ImageRecord::状态, "正在执行");
    model.SetCellText(lowest_, ImageRecord::验证时间, FormatNow());
    if (ThePool().Submit(&VerifyTask, lowest_, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
    } else {
        model.SetCellText(lowest_, ImageRecord::状态, "");
    }
}

void VerificationRun::ShowProgress() {
    const GridModel& model = *shared_->model;
    if (handingOut_ && owner_.StopRequested()) SetColoredText(controls_.statusLabel, "正在停止.....", kTextRed);
    const std::string counts = "验证结果：" + CountDoneResults(model);
    if (WindowText(controls_.resultLabel) != counts) SetWindowTextA(controls_.resultLabel, counts.c_str());
    ShowTaskbarProgress(controls_.window, DoneRecords(model) - doneBefore_, total_);
}

void VerificationRun::Finish(PoolRunEnd end) {
    const GridModel& model = *shared_->model;
    SetWindowTextA(controls_.button, "验证图片");
    switch (end) {
    case PoolRunEnd::Completed:
        SetWindowTextA(controls_.resultLabel, ("验证结果：" + TallyResults(model)).c_str());
        ClearTaskbarProgress(controls_.window);
        TheProcessHelper().TrimWorkingSet();
        break;
    case PoolRunEnd::Stopped:
        // The rows not handed out stay pending: the next press goes on with them.
        SetColoredText(controls_.statusLabel, "任务已停止", kTextRed);
        SetWindowTextA(controls_.resultLabel, ("验证结果：" + CountDoneResults(model)).c_str());
        ShowTaskbarPaused(controls_.window, DoneRecords(model) - doneBefore_, total_);
        break;
    default:
        ClearTaskbarProgress(controls_.window);
        break;
    }
    claim_.Release();
    ended_();
}
