#include "crop/batch/CropOutputNames.h"

#include "common/PathText.h"

CropOutputNames::CropOutputNames(const std::vector<std::string>& sourcePaths) {
    sources_.reserve(sourcePaths.size());
    for (const std::string& path : sourcePaths) sources_.insert(PathKey(path));
}

std::string CropOutputNames::Claim(const std::string& folder, const std::string& name) {
    const std::string base = folder + (EndsWithBackslash(folder) ? "" : "\\") + FirstNamePart(name);
    std::lock_guard<std::mutex> hold(lock_);
    for (int n = 1;; ++n) {
        const std::string path = n == 1 ? base + ".jpg" : base + " (" + std::to_string(n) + ").jpg";
        const std::wstring key = PathKey(path);
        if (sources_.count(key) != 0 || taken_.count(key) != 0) continue;
        // A folder of that name is taken as much as a file.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        taken_.insert(key);
        return path;
    }
}
