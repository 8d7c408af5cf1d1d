#pragma once
#include "concurrency/WorkerPool.h"

#include <functional>

// The contract both long runs keep with the pool. Window thread only; it dispatches messages
// whenever it waits, so other handlers may run inside it.
//
//   1. Stop whatever an earlier run left, then start the pool with the page's thread count
//      (five workers at least, pumping while they come up).
//   2. Each pass: dispatch pending messages, count the pending rows, and when a worker is idle
//      hand out a row for each worker free to take one (one at least); then, for a page that
//      asks, wait until a task starts or ends or a message arrives. Passes go on while the last
//      count was above 0. The wait is an event, not a pause: a pause of 1 ms lasts a timer tick
//      (about 16 ms) wherever the timer's resolution is not raised, as Windows does not raise it
//      for a minimised or hidden window, which would then get some 64 rows a second.
//   3. Every 10 ms, until the pool is idle: then stop it and wait, still dispatching, until it
//      has stopped. The caller reports.
// The run leaves early, without stopping the pool, when `cancelled` says so after a dispatch (the
// window is closing: the program's end stops the pool), or when the pool was stopped by other
// means (no report is due then). When `stopRequested` says so after a dispatch, no further row is
// handed out: the run goes on to step 3, so the rows already out are done and reported, and the
// rows still pending stay pending for the next run.
struct PoolRunSteps {
    int maxThreads = 0;
    // The pool has started: the page shows the run under way.
    std::function<void()> started;
    std::function<int()> countPending;
    // One row, when a worker is idle and the count just made is above 0.
    std::function<void(int pending)> handOut;
    // Whether a pass ends by waiting for a task or a message; otherwise a pass only dispatches.
    bool waitBetweenPasses = false;
    // Every row is out; tasks may still be running.
    std::function<void()> allHandedOut;
    std::function<bool()> cancelled;
    std::function<bool()> stopRequested;
    // After every pass and every poll, for a page that shows how far the run has come.
    std::function<void()> progress;
};

enum class PoolRunEnd {
    NotStarted,        // the pool would not start; nothing was handed out
    Completed,         // every task ended and the pool stopped: report
    Stopped,           // stopped on request: the tasks handed out ended and the pool stopped
    StoppedElsewhere,  // the pool stopped while rows were out or pending: no report
    Cancelled,         // the window is closing
};

PoolRunEnd RunRowsOnPool(WorkerPool& pool, const PoolRunSteps& steps);
