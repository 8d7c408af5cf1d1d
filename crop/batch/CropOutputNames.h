#pragma once
// The files one batch crop writes: "<first name part>.jpg" in the storage folder as "裁剪图片"
// names them, or, when that name is taken, the first free "<first name part> (2).jpg",
// " (3).jpg"... A name is taken by a file that stands there, by a picture of the source list, or
// by an earlier row of the run; nothing is asked, and nothing of the user's is replaced: the write
// itself refuses a file that appeared after the claim (WriteNewFile), and the row claims again.
//
// Threads: any; its lock is taken for one claim at a time and never while its holder waits.
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class CropOutputNames {
public:
    // The list's pictures, as the run begins.
    explicit CropOutputNames(const std::vector<std::string>& sourcePaths);
    CropOutputNames(const CropOutputNames&) = delete;
    CropOutputNames& operator=(const CropOutputNames&) = delete;

    // The path the row's crop goes to from now on. folder may end in its separator.
    std::string Claim(const std::string& folder, const std::string& name);

private:
    std::mutex lock_;
    std::unordered_set<std::wstring> sources_;
    std::unordered_set<std::wstring> taken_;  // guarded by lock_
};
