#pragma once
// "修复不合格照片…"'s run: the failed rows, as they stood when it began, repaired into a folder on
// the process's pool (concurrency/PoolRun.h), 标签_任务状态 and the taskbar button showing how
// far it has come. The page starts it and returns; the run goes on as its tasks end, and when
// every task handed out has ended it gives the page what came of them, with its claim.
//
// Threads: window thread only. Its tasks (RepairTask.h) touch the run's shared record; their
// reports are taken from it here, at each pass, by the row's id in the run. The run reads no
// grid cell after it began: the rows it works on are its own list.
#include "concurrency/PoolRun.h"
#include "concurrency/RunOwner.h"
#include "verify/RepairTask.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RepairRun {
public:
    struct Row {
        std::string path;  // 文件路径
        std::string name;  // 文件名
    };
    struct Controls {
        HWND window = nullptr;       // the main window, for its taskbar button
        HWND statusLabel = nullptr;  // 标签_任务状态
        HWND button = nullptr;       // 按钮_验证图片, reading "停止" meanwhile
    };
    struct NotRepaired {
        std::string name;
        std::string reason;
    };
    struct Summary {
        int repaired = 0;
        int byFace = 0;  // of them, cut around a face; the others around their centres
        std::vector<NotRepaired> notRepaired;  // in the rows' order
        int notReached = 0;                    // rows a stop left alone
        bool stopped = false;
    };
    // Told once, after the last report, with the claim still held: the page says what came of the
    // run before another may begin, then lets the claim go. The run may be let go inside.
    using Ended = std::function<void(const Summary&, RunOwner::Claim)>;

    RepairRun(RunOwner& owner, RunOwner::Claim claim, std::vector<Row> rows, RepairSettings settings,
              const Controls& controls, int maxThreads, Ended ended);
    RepairRun(const RepairRun&) = delete;
    RepairRun& operator=(const RepairRun&) = delete;

    // False, with the page as it was, when the pool would not start.
    bool Start();

private:
    void HandOutNext();
    void TakeReports();
    void ShowProgress();
    void Finish(PoolRunEnd end);

    RunOwner& owner_;
    RunOwner::Claim claim_;
    const std::vector<Row> rows_;
    const std::shared_ptr<RepairRunShared> shared_;
    const Controls controls_;
    const Ended ended_;
    PoolRun run_;
    size_t next_ = 0;      // the first row not handed out
    int reported_ = 0;
    std::vector<RepairReport> reports_;  // taken so far, in the order they came
};
