#include "crop/resize/BatchResizeRun.h"

#include "common/TimeText.h"
#include "concurrency/PoolRun.h"
#include "concurrency/ProcessObjects.h"
#include "crop/LogPanel.h"
#include "crop/SourceList.h"
#include "crop/resize/ResizeOutputNames.h"
#include "crop/resize/ResizeReports.h"
#include "crop/resize/ResizeTask.h"
#include "ui/ControlText.h"
#include "ui/PageHost.h"
#include "ui/TaskbarProgress.h"

namespace {
// The first pending row goes to the pool. Its "正在执行" is written right after the pool took it
// and before any message is dispatched again, so the task's report, applied when messages are
// dispatched, always comes after it.
void HandOutFirstPendingRow(const std::shared_ptr<const ResizeRunLink>& run) {
    const HWND list = run->list;
    const int row = FindRowByCell(list, "", SourceImageRow::状态);
    if (row < 0) return;
    auto args = std::make_unique<ResizeTaskArgs>();
    args->path = SourceCell(list, row, SourceImageRow::图片路径);
    args->name = SourceCell(list, row, SourceImageRow::名称);
    args->run = run;
    AppendLogLine(run->log, FormatNow() + " 正在执行：" + args->name);
    if (ThePool().Submit(&ResizeTask, row, reinterpret_cast<intptr_t>(args.get()))) {
        args.release();  // the task owns it now
        SetSourceCell(list, row, SourceImageRow::状态, "正在执行");
    }
    // Refused: the record goes with `args` and the row stays pending for a later pass.
}

// Counting the pending rows costs a message per row. While every worker is busy no row can go
// out, so a pass first waits until a worker is free (or the pool stops, or the window is
// closing) instead of counting again at once. The end of a task wakes the wait; messages are
// dispatched at least every 20 ms meanwhile.
void WaitForAFreeWorker(PageHost& host) {
    constexpr int kSliceMs = 20;
    WorkerPool& pool = ThePool();
    while (pool.IdleThreads() <= 0 && pool.State() == WorkerPool::Running && !host.Closing() &&
           !host.Runs().StopRequested()) {
        pool.WaitTaskDone(kSliceMs, true);
    }
}
}  // namespace

void RunBatchResize(PageHost& host, const BatchResizeControls& controls,
                    const std::shared_ptr<const ResizeSettingsBoard>& settings) {
    ResizeReportWindow reports;
    auto run = std::make_shared<ResizeRunLink>();
    run->reports = reports.Handle();
    run->list = controls.list;
    run->log = controls.log;
    run->settings = settings;
    std::vector<std::string> sources;
    for (int row = 0; row < SourceRowCount(controls.list); ++row)
        sources.push_back(SourceCell(controls.list, row, SourceImageRow::图片路径));
    run->outputs = std::make_shared<ResizeOutputNames>(sources);
    const std::shared_ptr<const ResizeRunLink> link = run;
    const HWND button = controls.button, log = controls.log;

    const HWND window = host.Window();
    int total = 0;

    PoolRunSteps steps;
    steps.maxThreads = ReadNumberFromControl(controls.threadsEdit);
    steps.started = [&] {
        total = CountPendingRows(controls.list);
        SetWindowTextA(button, "停止");
    };
    steps.countPending = [&host, list = controls.list] {
        WaitForAFreeWorker(host);
        return CountPendingRows(list);
    };
    steps.handOut = [&host, &link](int) {
        if (!host.Closing()) HandOutFirstPendingRow(link);
    };
    steps.allHandedOut = [log] { AppendLogLine(log, FormatNow() + " 执行分辨率修改完成"); };
    steps.cancelled = [&host] { return host.Closing(); };
    steps.stopRequested = [&host] { return host.Runs().StopRequested(); };
    steps.progress = [&] { ShowTaskbarProgress(window, reports.Applied(), total); };
    const PoolRunEnd end = RunRowsOnPool(ThePool(), steps);
    if (end == PoolRunEnd::Cancelled || end == PoolRunEnd::NotStarted) return;
    // Every task has ended, so every report is posted: show them before the end of the run.
    reports.ApplyPosted();
    switch (end) {
    case PoolRunEnd::Completed:
        AppendLogLine(log, FormatNow() + " 任务已完成");
        ClearTaskbarProgress(window);
        TheProcessHelper().TrimWorkingSet();
        break;
    case PoolRunEnd::Stopped:
        // The rows not handed out stay pending: the next press goes on with them.
        AppendLogLine(log, FormatNow() + " 任务已停止");
        ShowTaskbarPaused(window, reports.Applied(), total);
        break;
    default:
        // A pool stopped from elsewhere ends the run without its report, but the button must not
        // stay dead.
        ClearTaskbarProgress(window);
        break;
    }
    SetWindowTextA(button, "修改分辨率");
}
