#pragma once
// The contract every long run keeps with the process's pool, driven by the window thread's
// messages: no handler waits in a loop for a run.
//
//   1. Start stops whatever an earlier run left, starts the pool with the page's thread count
//      (five workers at least) and hands out the first rows.
//   2. Each time a task ends (the pool posts a notice to the run's message window) and on each
//      tick of a short timer, a row goes to each worker free to take one (one at least while a
//      worker is idle), as long as rows are pending and no stop was asked for. The moment no row
//      is pending, allHandedOut (not after a stop).
//   3. Once every row is out (or a stop was asked) and the pool is idle, the pool is stopped and
//      finished says how the run ended. A pool stopped by other means while rows were out or
//      pending ends the run too (StoppedElsewhere: no report is due).
// A few times a second, progress, for a page that shows how far the run has come.
//
// Threads: window thread only; the pool's workers only post the notice. The run's steps are the
// page's, called on the window thread; finished is called last and may destroy the run.
#include "concurrency/MessageWindow.h"
#include "concurrency/WorkerPool.h"

#include <functional>

enum class PoolRunEnd {
    NotStarted,        // the pool would not start; nothing was handed out
    Completed,         // every task ended and the pool stopped: report
    Stopped,           // stopped on request: the tasks handed out ended and the pool stopped
    StoppedElsewhere,  // the pool stopped while rows were out or pending: no report
};

class PoolRun {
public:
    struct Steps {
        int maxThreads = 0;
        // The pool has started: the page shows the run under way.
        std::function<void()> started;
        std::function<int()> countPending;
        // Before each pass and before finished: the page takes what its tasks reported.
        std::function<void()> takeReports;
        // One pending row to the pool; a row the pool refused stays pending for a later pass.
        std::function<void()> handOut;
        std::function<void()> allHandedOut;
        std::function<bool()> stopRequested;
        std::function<void()> progress;
        std::function<void(PoolRunEnd)> finished;
    };

    PoolRun(WorkerPool& pool, Steps steps);
    // A run destroyed before its end (its window went) leaves its tasks to finish on their own.
    ~PoolRun();
    PoolRun(const PoolRun&) = delete;
    PoolRun& operator=(const PoolRun&) = delete;

    // Steps 1 and 2's first pass; false, with nothing handed out, when the pool would not start.
    bool Start();
    bool Ended() const { return ended_; }

private:
    void OnMessage(UINT message);
    // Hands out what it may, and ends the run once that is due.
    void Pass();
    void Finish(PoolRunEnd end);

    WorkerPool& pool_;
    const Steps steps_;
    MessageWindow window_;
    bool handingOut_ = true;
    bool stopped_ = false;   // a stop was asked for: no further row went out
    bool stopping_ = false;  // the pool was idle and asked to stop
    bool ended_ = false;
    DWORD shownAt_ = 0;
};
