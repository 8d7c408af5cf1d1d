#include "verify/FailedFilesMove.h"

#include "common/FolderFiles.h"
#include "common/PathText.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {
constexpr UINT_PTR kTick = 1;
constexpr UINT kTickMs = 30;
}  // namespace

struct FailedFilesMove::Shared {
    std::vector<File> files;
    std::string folder;  // ending in "\"
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<Result> results;  // guarded by lock
    bool done = false;            // guarded by lock: every file was reached or the stop was seen
};

// Neither step replaces an existing file, so a name taken at the last moment fails the move
// instead. Across volumes the move is a copy and a deletion, made here so that the copy is known
// to be this move's own: when the original cannot be deleted (read-only, held open) the copy goes
// again and the move fails, so a file is never left in both places with its row pointing at the
// copy.
bool MoveFileWhole(const std::string& path, const std::string& target) {
    if (MoveFileExA(path.c_str(), target.c_str(), 0)) return true;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    if (!CopyFileA(path.c_str(), target.c_str(), TRUE)) return false;
    if (DeleteFileA(path.c_str())) return true;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only original's copy is too
    DeleteFileA(target.c_str());
    return false;
}

namespace {
// Where the file goes: a name free in the folder; empty when it stays (gone, a folder, or in that
// folder already).
std::string MoveOne(const std::string& path, const std::string& folder) {
    const std::string name = path.substr(AfterLastBackslash(path));
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (name.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        SamePath(path.substr(0, path.size() - name.size()), folder))
        return {};
    const std::string target = folder + FreeNameIn(folder, name);
    return MoveFileWhole(path, target) ? target : std::string();
}
}  // namespace

FailedFilesMove::FailedFilesMove(RunOwner& owner, RunOwner::Claim claim, std::vector<File> files, std::string folder,
                                 std::function<void(const Result&)> movedOne,
                                 std::function<void(int moved, int kept)> finished)
    : owner_(owner),
      claim_(std::move(claim)),
      shared_(std::make_shared<Shared>()),
      movedOne_(std::move(movedOne)),
      finished_(std::move(finished)),
      window_([this](UINT message, WPARAM, LPARAM) {
          if (message == WM_TIMER) TakeResults();
      }) {
    shared_->files = std::move(files);
    if (!EndsWithBackslash(folder)) folder += '\\';
    shared_->folder = std::move(folder);
    window_.StartTimer(kTick, kTickMs);
    std::shared_ptr<Shared> shared = shared_;
    std::thread([shared] {
        for (const File& file : shared->files) {
            if (shared->stop) break;
            Result result{file.row, file.path, MoveOne(file.path, shared->folder)};
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->results.push_back(std::move(result));
        }
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->done = true;
    }).detach();
}

FailedFilesMove::~FailedFilesMove() { shared_->stop = true; }

void FailedFilesMove::TakeResults() {
    if (ended_) return;
    if (owner_.StopRequested()) shared_->stop = true;
    std::vector<Result> results;
    bool done;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        results.swap(shared_->results);
        done = shared_->done;
    }
    for (const Result& result : results) {
        ++(result.to.empty() ? kept_ : moved_);
        movedOne_(result);
    }
    if (!done) return;
    ended_ = true;
    window_.StopTimer(kTick);
    kept_ = static_cast<int>(shared_->files.size()) - moved_;  // the files a stop left where they were too
    // The claim is given back after the page has told the user: no other run begins meanwhile.
    finished_(moved_, kept_);
    claim_.Release();
}
