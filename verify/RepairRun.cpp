#include "verify/RepairRun.h"

#include "concurrency/ProcessObjects.h"
#include "ui/Controls.h"
#include "ui/TaskbarProgress.h"

#include <algorithm>

namespace {
std::shared_ptr<RepairRunShared> MakeShared(RepairSettings settings) {
    auto shared = std::make_shared<RepairRunShared>();
    shared->settings = std::move(settings);
    return shared;
}
}  // namespace

RepairRun::RepairRun(RunOwner& owner, RunOwner::Claim claim, std::vector<Row> rows, RepairSettings settings,
                     const Controls& controls, int maxThreads, Ended ended)
    : owner_(owner),
      claim_(std::move(claim)),
      rows_(std::move(rows)),
      shared_(MakeShared(std::move(settings))),
      controls_(controls),
      ended_(std::move(ended)),
      run_(ThePool(), [this, maxThreads] {
          PoolRun::Steps steps;
          steps.maxThreads = maxThreads;
          steps.started = [this] { SetWindowTextA(controls_.button, "停止"); };
          steps.countPending = [this] { return static_cast<int>(rows_.size() - next_); };
          steps.takeReports = [this] { TakeReports(); };
          steps.handOut = [this] { HandOutNext(); };
          steps.stopRequested = [this] { return owner_.StopRequested(); };
          steps.progress = [this] { ShowProgress(); };
          steps.finished = [this](PoolRunEnd end) { Finish(end); };
          return steps;
      }()) {}

bool RepairRun::Start() { return run_.Start(); }

void RepairRun::HandOutNext() {
    if (next_ >= rows_.size()) return;
    auto args = std::make_unique<RepairTaskArgs>();
    args->id = static_cast<int>(next_);
    args->path = rows_[next_].path;
    args->name = rows_[next_].name;
    args->run = shared_;
    if (ThePool().Submit(&RepairTask, 0, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
        ++next_;
    }
    // Refused: the row stays next for a later pass.
}

void RepairRun::TakeReports() {
    for (RepairReport& report : shared_->TakeReports()) reports_.push_back(std::move(report));
}

void RepairRun::ShowProgress() {
    const int done = static_cast<int>(reports_.size()), total = static_cast<int>(rows_.size());
    const std::string text = owner_.StopRequested() ? "正在停止....."
                                                    : "正在修复：" + std::to_string(done) + "/" + std::to_string(total);
    SetColoredText(controls_.statusLabel, text, kTextRed);
    ShowTaskbarProgress(controls_.window, done, total);
}

void RepairRun::Finish(PoolRunEnd end) {
    // Every task handed out has ended, so every report is in.
    TakeReports();
    std::sort(reports_.begin(), reports_.end(),
              [](const RepairReport& a, const RepairReport& b) { return a.id < b.id; });
    Summary summary;
    for (const RepairReport& report : reports_) {
        if (!report.written.empty()) {
            ++summary.repaired;
            summary.byFace += report.byFace ? 1 : 0;
        } else {
            summary.notRepaired.push_back({rows_[static_cast<size_t>(report.id)].name, report.reason});
        }
    }
    // A task the pool dropped at its stop never reported: not reached, as the rows never handed out.
    summary.notReached = static_cast<int>(rows_.size() - reports_.size());
    summary.stopped = end != PoolRunEnd::Completed;
    SetWindowTextA(controls_.button, "验证图片");
    if (summary.stopped) {
        SetColoredText(controls_.statusLabel, "任务已停止", kTextRed);
        ShowTaskbarPaused(controls_.window, static_cast<int>(reports_.size()), static_cast<int>(rows_.size()));
    } else {
        SetColoredText(controls_.statusLabel, "修复完成", kTextGreen);
        ClearTaskbarProgress(controls_.window);
        TheProcessHelper().TrimWorkingSet();
    }
    // Last: the page may let the run go inside, so the call is made from a copy.
    const Ended ended = ended_;
    ended(summary, std::move(claim_));
}
