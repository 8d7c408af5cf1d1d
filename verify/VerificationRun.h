#pragma once
// "验证图片"'s run: every pending row of the record grid checked on the process's pool
// (concurrency/PoolRun.h), the labels and the button showing how it goes. The page starts it and
// returns; the run goes on as its tasks end, and tells the page when it has ended.
//
// Threads: window thread only. Its tasks (VerifyTask.h) touch the shared record and the grid's
// model, never the run or the page; the window thread never takes CriticalLock.
#include "concurrency/PoolRun.h"
#include "concurrency/RunOwner.h"
#include "verify/VerifyTask.h"

#include <windows.h>

#include <functional>
#include <memory>

class VerificationRun {
public:
    struct Controls {
        HWND window = nullptr;       // the main window, for its taskbar button
        HWND statusLabel = nullptr;  // 标签_任务状态
        HWND resultLabel = nullptr;  // 标签_验证结果
        HWND button = nullptr;       // 按钮_验证图片, reading "停止" meanwhile
    };

    // ended is told once the run has ended and given its claim back; the run may then go.
    VerificationRun(RunOwner& owner, RunOwner::Claim claim, std::shared_ptr<VerifyRunShared> shared,
                    const Controls& controls, int maxThreads, std::function<void()> ended);
    VerificationRun(const VerificationRun&) = delete;
    VerificationRun& operator=(const VerificationRun&) = delete;

    // False, with the page as it was, when the pool would not start.
    bool Start();

private:
    void HandOutLowestPending();
    void ShowProgress();
    void Finish(PoolRunEnd end);

    RunOwner& owner_;
    RunOwner::Claim claim_;
    const std::shared_ptr<VerifyRunShared> shared_;
    const Controls controls_;
    const std::function<void()> ended_;
    PoolRun run_;
    int total_ = 0;
    int doneBefore_ = 0;
    bool handingOut_ = true;
    // Rows go out from the bottom up: the lowest pending row first. Straight after a scan or a
    // clear the pending rows are rows 1 to k, and that row is row k; after a stop, or a sort,
    // pending rows may lie anywhere. No row becomes pending during a run (clearing and scanning
    // wait for its end), and a row the pool refused is pending again where the search stands, so
    // the search only moves up: the hand-out costs the same per row however large the grid is.
    int lowest_ = 0;
};
