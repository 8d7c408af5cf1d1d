#pragma once
// "修改分辨率"'s run: every pending row of the source list resized on the process's pool
// (concurrency/PoolRun.h), the log and the rows' marks showing how it goes. The page checks the
// output folder and claims the run first, starts it and returns; the run goes on as its tasks
// end, and tells the page when it has ended.
//
// Threads: window thread only. Its tasks (ResizeTask.h) touch the run's shared record; their
// reports are taken from it here, before each hand-out, and applied to the rows by id and to the
// log. A report reaches a row only after the row's own "正在执行", which is written as the pool
// takes the task.
#include "concurrency/PoolRun.h"
#include "concurrency/RunOwner.h"
#include "crop/SourceRows.h"
#include "crop/resize/ResizeTask.h"

#include <windows.h>

#include <functional>
#include <memory>

class ResizeSettingsBoard;

class ResizeRun {
public:
    struct Page {
        SourceRows* rows = nullptr;  // the source list's rows
        HWND log = nullptr;          // 列表框_日志
        HWND button = nullptr;       // 按钮_批量修改分辨率, reading "停止" meanwhile
        HWND window = nullptr;       // the main window, for its taskbar button
    };

    // ended is told once the run has ended and given its claim back; the run may then go.
    ResizeRun(RunOwner& owner, RunOwner::Claim claim, const Page& page,
              std::shared_ptr<const ResizeSettingsBoard> settings, int maxThreads, std::function<void()> ended);
    ResizeRun(const ResizeRun&) = delete;
    ResizeRun& operator=(const ResizeRun&) = delete;

    // False, with the page as it was, when the pool would not start.
    bool Start();

private:
    void HandOutFirstPending();
    void ApplyReports();
    void Finish(PoolRunEnd end);

    RunOwner& owner_;
    RunOwner::Claim claim_;
    const Page page_;
    const std::shared_ptr<ResizeRunShared> shared_;
    const std::function<void()> ended_;
    PoolRun run_;
    int total_ = 0;
    int applied_ = 0;  // the run's pictures done
};
