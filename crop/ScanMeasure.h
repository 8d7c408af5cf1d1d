#pragma once
// The 分辨率 of the files a folder scan or a drop lists, measured on the piece threads side by
// side while the window thread goes on answering.
//
// Threads: a thread of its own hands the files to the piece threads and queues each result; each
// piece reads its file within the file budget and holds no share once done, and the handing
// thread holds none (concurrency/MemoryBudget.h); the window thread takes the results when it
// likes (its page's timer) and writes them into the rows.
// They share only the measure record, which each holds a share of: the window thread may give up
// at any time (the window is closing, a new scan began), and the measuring thread then stops at
// its next file, touching nothing of the window's.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ScanMeasure {
public:
    struct Result {
        size_t index;            // in the list of paths given
        std::string resolution;  // "width*height", "0*0" when no picture
    };

    // Starts measuring the files on a thread of its own.
    explicit ScanMeasure(std::vector<std::string> paths);
    // Tells the measuring thread to stop; it ends by itself.
    ~ScanMeasure();
    ScanMeasure(const ScanMeasure&) = delete;
    ScanMeasure& operator=(const ScanMeasure&) = delete;

    // The results measured since the last call, in no particular order.
    std::vector<Result> TakeResults();
    // Every file measured and its result taken.
    bool Done() const;

private:
    struct Shared;
    static void Measure(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> shared_;
};
