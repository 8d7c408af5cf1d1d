#pragma once
// What a run's tasks have to say, queued for the window thread: the tasks push their reports from
// the pool's threads, the run takes them all at each pass on the window thread. The lock guards the
// queue alone and is never held while anything else is waited for.
#include <mutex>
#include <utility>
#include <vector>

template <typename Item>
class ReportQueue {
public:
    void Report(Item report) {
        std::lock_guard<std::mutex> hold(lock_);
        reports_.push_back(std::move(report));
    }
    // Every report so far, oldest first; the queue is empty afterwards.
    std::vector<Item> TakeReports() {
        std::vector<Item> taken;
        std::lock_guard<std::mutex> hold(lock_);
        taken.swap(reports_);
        return taken;
    }

private:
    std::mutex lock_;
    std::vector<Item> reports_;
};
