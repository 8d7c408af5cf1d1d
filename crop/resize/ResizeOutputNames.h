#pragma once
// The files one batch resize writes. No two rows of a run write the same file (two rows named
// dup.jpg from two folders give dup.jpg.jpg and "dup.jpg (2).jpg"), and no output is written over
// a picture of the source list (an extensionless "photo" resized into its own folder would
// otherwise replace the photo.jpg beside it). A file left by an earlier run is written over as
// ever: a user resizing again expects that.
//
// Threads: any; it has a lock of its own, taken for one look-up at a time and never while its
// holder waits for anything.
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class ResizeOutputNames {
public:
    // The list's pictures, as the run begins.
    explicit ResizeOutputNames(const std::vector<std::string>& sourcePaths);
    ResizeOutputNames(const ResizeOutputNames&) = delete;
    ResizeOutputNames& operator=(const ResizeOutputNames&) = delete;

    // The file a row's output goes to: folder + "\" + name + ".jpg", or the first of
    // folder + "\" + name + " (2).jpg", " (3).jpg"... that no earlier row of the run took and no
    // source row is. It is the row's from now on.
    std::string Claim(const std::string& folder, const std::string& name);

private:
    std::mutex lock_;
    std::unordered_set<std::wstring> sources_;
    std::unordered_set<std::wstring> taken_;  // guarded by lock_
};
