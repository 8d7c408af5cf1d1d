#include "common/FolderFiles.h"

#include "common/FileBytes.h"
#include "common/PathText.h"

#include <windows.h>

namespace {
class SearchHandle {
public:
    explicit SearchHandle(HANDLE handle) : handle_(handle) {}
    ~SearchHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    SearchHandle(const SearchHandle&) = delete;
    SearchHandle& operator=(const SearchHandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};
}  // namespace

bool IsListedFolderEntry(unsigned long attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FreeNameIn(const std::string& folder, const std::string& name) {
    std::string candidate = name;
    for (int n = 2; GetFileAttributesA((folder + candidate).c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        candidate = NumberedName(name, n);
    return candidate;
}

std::string WriteUnderFreeName(const std::string& folder, const std::string& name, const void* data, size_t size) {
    // Bounded: a folder that refuses every name (or a file system that says "taken" to every
    // move) ends the search instead of holding a worker for ever.
    for (int n = 1; n <= 100000; ++n) {
        const std::string path = folder + NumberedName(name, n);
        switch (WriteNewFile(path, data, size)) {
        case NewFileWrite::Written:
            return path;
        case NewFileWrite::NameTaken:
            break;
        case NewFileWrite::Failed:
            return {};
        }
    }
    return {};
}

std::string ForEachFileInFolder(std::string folder, const FolderFileVisitor& visit) {
    if (!EndsWithBackslash(folder)) folder += '\\';
    WIN32_FIND_DATAA entry;
    SearchHandle search(FindFirstFileA((folder + "*.*").c_str(), &entry));
    if (search.Get() == INVALID_HANDLE_VALUE) return folder;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        const DWORD attributes =
            PathTooLongForAnsi(path) ? entry.dwFileAttributes : GetFileAttributesA(path.c_str());
        if (!IsListedFolderEntry(attributes)) continue;
        visit(folder, name);
    } while (FindNextFileA(search.Get(), &entry));
    return folder;
}
