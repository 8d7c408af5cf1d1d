#include "concurrency/PoolRun.h"

#include <algorithm>
#include <optional>

namespace {
constexpr UINT kTaskEnded = WM_APP + 1;
constexpr UINT_PTR kTick = 1;
// Often enough to catch a worker the pool added, and a stop; the rows go out on the tasks' ends.
constexpr UINT kTickMs = 10;
constexpr DWORD kProgressMs = 250;
}  // namespace

PoolRun::PoolRun(WorkerPool& pool, Steps steps)
    : pool_(pool), steps_(std::move(steps)), window_([this](UINT message, WPARAM, LPARAM) { OnMessage(message); }) {}

PoolRun::~PoolRun() {
    if (!ended_) pool_.SetTaskEndNotice(nullptr, 0);
}

bool PoolRun::Start() {
    pool_.Stop();
    if (!pool_.Start(std::nullopt, steps_.maxThreads, std::nullopt, false)) {
        ended_ = true;
        return false;
    }
    pool_.SetTaskEndNotice(window_.Handle(), kTaskEnded);
    window_.StartTimer(kTick, kTickMs);
    shownAt_ = GetTickCount();
    if (steps_.started) steps_.started();
    Pass();
    // The run under way shows how far it has come from its first pass on.
    if (!ended_ && steps_.progress) steps_.progress();
    return true;
}

void PoolRun::OnMessage(UINT message) {
    if (ended_) return;
    Pass();
    if (ended_) return;
    if (message == WM_TIMER && GetTickCount() - shownAt_ >= kProgressMs) {
        shownAt_ = GetTickCount();
        if (steps_.progress) steps_.progress();
    }
    // A posted notice goes ahead of the user's input, the window's painting and every timer: the
    // next one may be posted only while none of those waits, or a stream of short tasks would
    // keep them waiting. Otherwise the tick brings the next pass, after them.
    if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) == 0) pool_.TakeTaskEndNotice();
}

void PoolRun::Pass() {
    if (steps_.takeReports) steps_.takeReports();
    if (stopping_) {
        // The pool was idle and asked to stop: the run ends once it has.
        if (pool_.State() == WorkerPool::Stopped) Finish(stopped_ ? PoolRunEnd::Stopped : PoolRunEnd::Completed);
        return;
    }
    // Nothing handed out can finish on a pool that is no longer running.
    if (pool_.State() == WorkerPool::Stopped) {
        Finish(PoolRunEnd::StoppedElsewhere);
        return;
    }
    if (handingOut_ && steps_.stopRequested && steps_.stopRequested()) {
        handingOut_ = false;
        stopped_ = true;
    }
    if (handingOut_) {
        int pending = steps_.countPending();
        if (pending > 0 && pool_.IdleThreads() > 0) {
            // Workers that are idle but about to take a task already handed out are not free.
            const int free = std::max(1, pool_.IdleThreads() - pool_.QueuedTasks());
            for (int given = 0; given < free && pending > 0; ++given) {
                steps_.handOut();
                pending = steps_.countPending();
            }
        }
        if (pending == 0) {
            handingOut_ = false;
            if (steps_.allHandedOut) steps_.allHandedOut();
        }
    }
    if (handingOut_ || !pool_.IsIdle()) return;
    pool_.SetTaskEndNotice(nullptr, 0);
    stopping_ = true;
    if (pool_.State() == WorkerPool::Running) pool_.Stop();
    if (pool_.State() == WorkerPool::Stopped) Finish(stopped_ ? PoolRunEnd::Stopped : PoolRunEnd::Completed);
}

void PoolRun::Finish(PoolRunEnd end) {
    ended_ = true;
    pool_.SetTaskEndNotice(nullptr, 0);
    window_.StopTimer(kTick);
    // Last: the page may let the run go inside it.
    steps_.finished(end);
}
