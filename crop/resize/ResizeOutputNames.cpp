#include "crop/resize/ResizeOutputNames.h"

#include "common/PathText.h"

ResizeOutputNames::ResizeOutputNames(const std::vector<std::string>& sourcePaths) {
    sources_.reserve(sourcePaths.size());
    for (const std::string& path : sourcePaths) sources_.insert(PathKey(path));
}

std::string ResizeOutputNames::Claim(const std::string& folder, const std::string& name) {
    const std::string base = folder + "\\" + name;
    std::lock_guard<std::mutex> hold(lock_);
    for (int n = 1;; ++n) {
        const std::string path = n == 1 ? base + ".jpg" : base + " (" + std::to_string(n) + ").jpg";
        const std::wstring key = PathKey(path);
        if (sources_.count(key) == 0 && taken_.insert(key).second) return path;
    }
}
