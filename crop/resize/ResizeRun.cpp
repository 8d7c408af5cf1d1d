#include "crop/resize/ResizeRun.h"

#include "common/TimeText.h"
#include "concurrency/ProcessObjects.h"
#include "crop/ListRunEnd.h"
#include "crop/LogPanel.h"
#include "crop/resize/ResizeOutputNames.h"
#include "ui/TaskbarProgress.h"

namespace {
std::shared_ptr<ResizeRunShared> MakeShared(std::shared_ptr<const ResizeSettingsBoard> settings,
                                            const SourceRows& rows) {
    auto shared = std::make_shared<ResizeRunShared>();
    shared->settings = std::move(settings);
    std::vector<std::string> sources;
    sources.reserve(static_cast<size_t>(rows.Count()));
    for (int row = 0; row < rows.Count(); ++row) sources.push_back(rows.Cell(row, SourceImageRow::图片路径));
    shared->outputs = std::make_shared<ResizeOutputNames>(sources);
    return shared;
}
}  // namespace

ResizeRun::ResizeRun(RunOwner& owner, RunOwner::Claim claim, const Page& page,
                     std::shared_ptr<const ResizeSettingsBoard> settings, int maxThreads, std::function<void()> ended)
    : owner_(owner),
      claim_(std::move(claim)),
      page_(page),
      shared_(MakeShared(std::move(settings), *page.rows)),
      ended_(std::move(ended)),
      run_(ThePool(), [this, maxThreads] {
          PoolRun::Steps steps;
          steps.maxThreads = maxThreads;
          steps.started = [this] {
              total_ = page_.rows->PendingCount();
              SetWindowTextA(page_.button, "停止");
          };
          steps.countPending = [this] { return page_.rows->PendingCount(); };
          steps.takeReports = [this] { ApplyReports(); };
          steps.handOut = [this] { HandOutFirstPending(); };
          steps.allHandedOut = [this] { AppendLogLine(page_.log, FormatNow() + " 执行分辨率修改完成"); };
          steps.stopRequested = [this] { return owner_.StopRequested(); };
          steps.progress = [this] { ShowTaskbarProgress(page_.window, applied_, total_); };
          steps.finished = [this](PoolRunEnd end) { Finish(end); };
          return steps;
      }()) {}

bool ResizeRun::Start() { return run_.Start(); }

// The first pending row goes to the pool, its "正在执行" written as the pool takes it: its task's
// report is applied at a later pass, after it.
void ResizeRun::HandOutFirstPending() {
    SourceRows& rows = *page_.rows;
    const int row = rows.FirstPending();
    if (row < 0) return;
    auto args = std::make_unique<ResizeTaskArgs>();
    args->row = rows.IdAt(row);
    args->path = rows.Cell(row, SourceImageRow::图片路径);
    args->name = rows.Cell(row, SourceImageRow::名称);
    args->run = shared_;
    AppendLogLine(page_.log, FormatNow() + " 正在执行：" + args->name);
    if (ThePool().Submit(&ResizeTask, row, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
        rows.SetCell(row, SourceImageRow::状态, "正在执行");
    }
    // Refused: the record goes with `args` and the row stays pending for a later pass.
}

// Each task's lines together, its row marked between them; a row deleted meanwhile gets no mark,
// and no other row gets it instead.
void ResizeRun::ApplyReports() {
    for (const ResizeReport& report : shared_->TakeReports()) {
        if (!report.cutLine.empty()) AppendLogLine(page_.log, report.cutLine);
        const int row = page_.rows->IndexOf(report.row);
        if (row >= 0) page_.rows->SetCell(row, SourceImageRow::状态, report.written ? "修改成功" : "修改失败");
        AppendLogLine(page_.log, report.lastLine);
        ++applied_;
    }
}

void ResizeRun::Finish(PoolRunEnd end) {
    // Every task has ended, so every report is in: shown before the end of the run.
    ApplyReports();
    ShowListRunEnd(end, page_.log, page_.window, applied_, total_);
    SetWindowTextA(page_.button, "修改分辨率");
    claim_.Release();
    ended_();
}
