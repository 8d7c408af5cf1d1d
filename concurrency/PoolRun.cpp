#include "concurrency/PoolRun.h"

#include "concurrency/MessageWaits.h"

#include <algorithm>

#include <optional>

namespace {
constexpr int kPollMs = 10;
}  // namespace

PoolRunEnd RunRowsOnPool(WorkerPool& pool, const PoolRunSteps& steps) {
    auto cancelled = [&steps] { return steps.cancelled && steps.cancelled(); };
    auto stopRequested = [&steps] { return steps.stopRequested && steps.stopRequested(); };
    auto progress = [&steps] {
        if (steps.progress) steps.progress();
    };
    pool.Stop();
    if (!pool.Start(std::nullopt, steps.maxThreads, std::nullopt, true)) return PoolRunEnd::NotStarted;
    if (cancelled()) return PoolRunEnd::Cancelled;
    if (steps.started) steps.started();

    bool stopped = false;
    int pending = steps.countPending();
    while (pending > 0) {
        PumpMessages();
        if (cancelled()) return PoolRunEnd::Cancelled;
        // Nothing handed out can finish on a pool that is no longer running.
        if (pool.State() == WorkerPool::Stopped) return PoolRunEnd::StoppedElsewhere;
        if ((stopped = stopRequested())) break;
        pending = steps.countPending();
        if (pool.IdleThreads() > 0 && pending > 0 && !(stopped = stopRequested())) {
            // Workers that are idle but about to take a task already handed out are not free.
            const int free = std::max(1, pool.IdleThreads() - pool.QueuedTasks());
            for (int given = 0; given < free && pending > 0; ++given) {
                steps.handOut(pending);
                if (given + 1 < free) pending = steps.countPending();
            }
        }
        if (stopped) break;
        progress();
        if (steps.waitBetweenPasses && pending > 0) {
            pool.WaitTaskOrMessage(kPollMs);
            if (cancelled()) return PoolRunEnd::Cancelled;
        }
    }
    if (!stopped && steps.allHandedOut) steps.allHandedOut();

    for (;;) {
        if (pool.IsIdle()) {
            if (pool.State() == WorkerPool::Running) pool.Stop();
            while (pool.State() != WorkerPool::Stopped) {
                SleepPumping(kPollMs);
                if (cancelled()) return PoolRunEnd::Cancelled;
            }
            return stopped ? PoolRunEnd::Stopped : PoolRunEnd::Completed;
        }
        if (pool.State() == WorkerPool::Stopped) return PoolRunEnd::StoppedElsewhere;
        progress();
        SleepPumping(kPollMs);
        if (cancelled()) return PoolRunEnd::Cancelled;
    }
}
