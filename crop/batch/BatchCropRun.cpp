#include "crop/batch/BatchCropRun.h"

#include "common/TimeText.h"
#include "concurrency/ProcessObjects.h"
#include "crop/ListRunEnd.h"
#include "crop/LogPanel.h"
#include "crop/batch/CropOutputNames.h"
#include "ui/TaskbarProgress.h"

namespace {
std::shared_ptr<BatchCropShared> MakeShared(BatchCropSettings settings, const SourceRows& rows) {
    auto shared = std::make_shared<BatchCropShared>();
    shared->settings = std::move(settings);
    std::vector<std::string> sources;
    sources.reserve(static_cast<size_t>(rows.Count()));
    for (int row = 0; row < rows.Count(); ++row) sources.push_back(rows.Cell(row, SourceImageRow::图片路径));
    shared->outputs = std::make_shared<CropOutputNames>(sources);
    return shared;
}
}  // namespace

BatchCropRun::BatchCropRun(RunOwner& owner, RunOwner::Claim claim, const Page& page, BatchCropSettings settings,
                           int maxThreads, std::function<void()> ended)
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
          steps.stopRequested = [this] { return owner_.StopRequested(); };
          steps.progress = [this] { ShowTaskbarProgress(page_.window, applied_, total_); };
          steps.finished = [this](PoolRunEnd end) { Finish(end); };
          return steps;
      }()) {}

bool BatchCropRun::Start() { return run_.Start(); }

void BatchCropRun::HandOutFirstPending() {
    SourceRows& rows = *page_.rows;
    const int row = rows.FirstPending();
    if (row < 0) return;
    auto args = std::make_unique<BatchCropTaskArgs>();
    args->row = rows.IdAt(row);
    args->path = rows.Cell(row, SourceImageRow::图片路径);
    args->name = rows.Cell(row, SourceImageRow::名称);
    args->run = shared_;
    if (ThePool().Submit(&BatchCropTask, row, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
        rows.SetCell(row, SourceImageRow::状态, "正在执行");
    }
    // Refused: the record goes with `args` and the row stays pending for a later pass.
}

// A row deleted meanwhile gets no mark, and no other row gets it instead; its line is logged.
void BatchCropRun::ApplyReports() {
    for (const BatchCropReport& report : shared_->TakeReports()) {
        const int row = page_.rows->IndexOf(report.row);
        if (row >= 0) page_.rows->SetCell(row, SourceImageRow::状态, report.state);
        AppendLogLine(page_.log, report.line);
        ++applied_;
    }
}

void BatchCropRun::Finish(PoolRunEnd end) {
    // Every task has ended, so every report is in: shown before the end of the run.
    ApplyReports();
    ShowListRunEnd(end, page_.log, page_.window, applied_, total_);
    SetWindowTextA(page_.button, "批量裁剪");
    claim_.Release();
    ended_();
}
