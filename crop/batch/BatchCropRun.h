#pragma once
// "批量裁剪"'s run: every pending row of the source list cropped by its face on the process's pool
// (concurrency/PoolRun.h) into the storage folder, one log line per picture and each row's 状态
// showing how it went. The page checks the storage folder and claims the run first, starts it and
// returns; the run goes on as its tasks end, and tells the page when it has ended.
//
// Threads: window thread only. Its tasks (BatchCropTask.h) touch the run's shared record; their
// reports are taken from it here, before each hand-out, and applied to the rows by id and to the
// log. A report reaches a row only after the row's own "正在执行", written as the pool takes it.
#include "concurrency/PoolRun.h"
#include "concurrency/RunOwner.h"
#include "crop/SourceRows.h"
#include "crop/batch/BatchCropTask.h"

#include <windows.h>

#include <functional>
#include <memory>

class BatchCropRun {
public:
    struct Page {
        SourceRows* rows = nullptr;  // the source list's rows
        HWND log = nullptr;          // 列表框_日志
        HWND button = nullptr;       // 按钮_批量裁剪, reading "停止" meanwhile
        HWND window = nullptr;       // the main window, for its taskbar button
    };

    // ended is told once the run has ended and given its claim back; the run may then go.
    BatchCropRun(RunOwner& owner, RunOwner::Claim claim, const Page& page, BatchCropSettings settings, int maxThreads,
                 std::function<void()> ended);
    BatchCropRun(const BatchCropRun&) = delete;
    BatchCropRun& operator=(const BatchCropRun&) = delete;

    // False, with the page as it was, when the pool would not start.
    bool Start();

private:
    void HandOutFirstPending();
    void ApplyReports();
    void Finish(PoolRunEnd end);

    RunOwner& owner_;
    RunOwner::Claim claim_;
    const Page page_;
    const std::shared_ptr<BatchCropShared> shared_;
    const std::function<void()> ended_;
    PoolRun run_;
    int total_ = 0;
    int applied_ = 0;
};
