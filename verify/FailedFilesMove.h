#pragma once
// "移动失败文件…"'s moves, made on a thread of their own while the window answers: each file to
// a name free in the chosen folder, never over another file. The page has asked its questions and
// taken the run claim first; the rows it moves stay theirs until the move has ended.
//
// Threads: the moving thread touches only the move's shared record (the files, the folder, the
// results so far, the stop flag), which it holds a share of: a move whose window went stops after
// its current file and touches nothing else. The window thread takes the results on a timer of
// the move's message window and tells the page; it never waits for the moving thread.
#include "concurrency/MessageWindow.h"
#include "concurrency/RunOwner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FailedFilesMove {
public:
    struct File {
        int row;           // the grid row it came from
        std::string path;  // where it was when the move was asked for
    };
    struct Result {
        int row;
        std::string from;
        std::string to;  // where it went; empty when it stayed where it was
    };

    // Starts moving. movedOne is told of each file, in the order given, on the window thread;
    // finished once, after the last (or after a stop: the files not reached count as not moved),
    // and the claim is given back once it has returned. finished may hand the move to a keeper
    // that outlives the call, never destroy it.
    FailedFilesMove(RunOwner& owner, RunOwner::Claim claim, std::vector<File> files, std::string folder,
                    std::function<void(const Result&)> movedOne, std::function<void(int moved, int kept)> finished);
    // A move whose window goes stops after its current file.
    ~FailedFilesMove();
    FailedFilesMove(const FailedFilesMove&) = delete;
    FailedFilesMove& operator=(const FailedFilesMove&) = delete;

private:
    struct Shared;
    void TakeResults();

    RunOwner& owner_;
    RunOwner::Claim claim_;
    const std::shared_ptr<Shared> shared_;
    const std::function<void(const Result&)> movedOne_;
    const std::function<void(int, int)> finished_;
    MessageWindow window_;
    int moved_ = 0, kept_ = 0;
    bool ended_ = false;
};

// Moves the file to a name free until now, never over another file; false when it stayed.
bool MoveFileWhole(const std::string& path, const std::string& target);
