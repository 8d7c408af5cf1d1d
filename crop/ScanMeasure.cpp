#include "crop/ScanMeasure.h"

#include "concurrency/ParallelPieces.h"
#include "imaging/ImageProbe.h"
#include "imaging/WorkerFileRead.h"

#include <functional>
#include <thread>

struct ScanMeasure::Shared {
    std::vector<std::string> paths;
    std::atomic<bool> stop{false};
    size_t taken = 0;  // window thread
    std::mutex lock;
    std::vector<Result> results;  // guarded by lock
};

ScanMeasure::ScanMeasure(std::vector<std::string> paths) : shared_(std::make_shared<Shared>()) {
    shared_->paths = std::move(paths);
    std::shared_ptr<Shared> shared = shared_;
    // The thread holds its own share: it may outlive this object, never the record.
    std::thread([shared] { Measure(shared); }).detach();
}

ScanMeasure::~ScanMeasure() { shared_->stop = true; }

std::vector<ScanMeasure::Result> ScanMeasure::TakeResults() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    std::vector<Result> taken;
    taken.swap(shared_->results);
    shared_->taken += taken.size();
    return taken;
}

bool ScanMeasure::Done() const { return shared_->taken == shared_->paths.size(); }

void ScanMeasure::Measure(const std::shared_ptr<Shared>& shared) {
    // One piece a file: the piece threads take them in order as each comes free, so a large file
    // holds up no other, a run's pieces wait for one file at most, and no more files are held at
    // once than there are piece threads.
    std::vector<std::function<void()>> pieces;
    for (size_t i = 0; i < shared->paths.size(); ++i) {
        pieces.push_back([&shared, i] {
            if (shared->stop) return;
            const WorkerFile file = ReadFileOnWorker(shared->paths[i]);
            const ImageSize size = ProbeImageSize(file.bytes);
            {
                std::lock_guard<std::mutex> hold(shared->lock);
                shared->results.push_back({i, std::to_string(size.width) + "*" + std::to_string(size.height)});
            }
        });
    }
    RunPiecesInParallel(pieces);
}
