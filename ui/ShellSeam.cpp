#include "ui/ShellSeam.h"

#include "common/PathText.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

namespace {
ShowInFolderAnswer& Answer() {
    static ShowInFolderAnswer answer;
    return answer;
}

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// A block the clipboard takes over once SetClipboardData has accepted it.
bool PutOnClipboard(UINT format, const void* data, size_t bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return false;
    void* at = GlobalLock(block);
    if (at == nullptr) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(at, data, bytes);
    GlobalUnlock(block);
    if (SetClipboardData(format, block) != nullptr) return true;
    GlobalFree(block);
    return false;
}
}  // namespace

bool ShowInFolder(const std::string& path) {
    if (Answer()) return Answer()(path);
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(Wide(path).c_str(), nullptr, &item, 0, nullptr)) && item != nullptr) {
        const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        CoTaskMemFree(item);
        if (SUCCEEDED(shown)) return true;
    }
    // A shell without that call: the file window told on its command line, by its full path so
    // that no explorer.exe in the current or the program's folder is run instead.
    const std::string explorer = ExplorerProgramPath();
    if (explorer.empty()) return false;
    const std::string parameters = "/select,\"" + path + "\"";
    return reinterpret_cast<INT_PTR>(
               ShellExecuteA(nullptr, "open", explorer.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL)) > 32;
}

std::string ExplorerProgramPath() {
    char folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string path(folder, length);
    if (!EndsWithBackslash(path)) path += '\\';
    return path + "explorer.exe";
}

void SetShowInFolderForTests(ShowInFolderAnswer answer) { Answer() = std::move(answer); }

bool CopyTextToClipboard(HWND owner, const std::string& text) {
    // With no owner, EmptyClipboard would leave the clipboard without one and the data refused.
    if (owner == nullptr || !OpenClipboard(owner)) return false;
    bool copied = EmptyClipboard() != FALSE;
    const std::wstring wide = Wide(text);
    copied = copied && PutOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    copied = copied && PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
    CloseClipboard();
    return copied;
}
