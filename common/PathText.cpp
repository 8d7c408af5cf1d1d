#include "common/PathText.h"

#include <vector>

namespace {
std::wstring Wide(const std::string& gbk) {
    const int units = MultiByteToWideChar(936, 0, gbk.c_str(), -1, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(936, 0, gbk.c_str(), -1, &wide[0], units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

// The path with "..", "." and doubled separators resolved, without looking at the disk; the path
// as given when that fails.
std::wstring FullPath(const std::wstring& path) {
    std::vector<wchar_t> full(MAX_PATH);
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return path;
    return std::wstring(full.data(), length);
}

// The path made whole: "..", "." and doubled separators resolved, a short name made long.
std::wstring Normalised(const std::string& gbk) {
    const std::wstring path = Wide(gbk);
    if (path.empty()) return path;
    std::wstring result = FullPath(path);
    std::vector<wchar_t> longer(result.size() + MAX_PATH);
    const DWORD longLength = GetLongPathNameW(result.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
    if (longLength > 0 && longLength < longer.size()) result.assign(longer.data(), longLength);
    return result;
}

bool SameFileOnDisk(const std::string& a, const std::string& b) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool known = GetFileInformationByHandle(file, &info) != FALSE;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}
}  // namespace

std::wstring PathKey(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) return wide;
    std::wstring key = FullPath(wide);
    CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

bool PathTooLongForAnsi(const std::string& path) {
    const int units = MultiByteToWideChar(936, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    return units >= MAX_PATH || (units == 0 && path.size() >= MAX_PATH);
}

std::string NumberedName(const std::string& name, int n) {
    if (n < 2) return name;
    const size_t dot = name.rfind('.');
    const size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(n) + ")" + name.substr(split);
}

bool SamePath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    const std::wstring left = Normalised(a), right = Normalised(b);
    if (CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(), static_cast<int>(right.size()),
                             TRUE) == CSTR_EQUAL)
        return true;
    return SameFileOnDisk(a, b);
}
