#include "ui/DialogSeam.h"

#include "ui/ModalScope.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace {
FolderBrowserAnswer& FolderAnswer() {
    static FolderBrowserAnswer answer;
    return answer;
}

OpenFileAnswer& FileAnswer() {
    static OpenFileAnswer answer;
    return answer;
}

FolderDialog& FolderDialogCall() {
    static FolderDialog dialog;
    return dialog;
}

OpenFileDialog& OpenFileDialogCall() {
    static OpenFileDialog dialog;
    return dialog;
}

// Disables the program's other enabled top-level windows while a dialog is up and restores them,
// the active and the foreground window afterwards. The owner is left to the dialog, which
// disables it itself and enables it again before it goes: an owner still disabled when its dialog
// closes cannot take the activation back, and Windows gives it to another program's window.
class DialogOwnership {
public:
    DialogOwnership() : active_(GetActiveWindow()), foreground_(GetForegroundWindow()) {
        EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&disabled_));
        disabled_.erase(std::remove(disabled_.begin(), disabled_.end(), active_), disabled_.end());
        for (HWND hwnd : disabled_) EnableWindow(hwnd, FALSE);
    }
    ~DialogOwnership() {
        for (HWND hwnd : disabled_) EnableWindow(hwnd, TRUE);
        if (active_ && IsWindow(active_)) SetActiveWindow(active_);
        if (foreground_ && IsWindow(foreground_)) SetForegroundWindow(foreground_);
    }
    HWND Owner() const { return active_; }
    DialogOwnership(const DialogOwnership&) = delete;
    DialogOwnership& operator=(const DialogOwnership&) = delete;

private:
    static BOOL CALLBACK Collect(HWND hwnd, LPARAM list) {
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
    }
    HWND active_;
    HWND foreground_;
    std::vector<HWND> disabled_;
};
}  // namespace

std::string BrowseForFolder(const std::string& title) {
    const ModalScope open;
    if (FolderAnswer()) return FolderAnswer()(title);
    DialogOwnership modal;
    BROWSEINFOA info = {};
    info.hwndOwner = modal.Owner();
    info.lpszTitle = title.c_str();
    // Only places with a file-system path can be chosen: OK is grey on Libraries, This PC and
    // network roots, which would otherwise read as a cancel.
    info.ulFlags = BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = FolderDialogCall() ? FolderDialogCall()(&info) : SHBrowseForFolderA(&info);
    std::string path;
    if (chosen != nullptr) {
        char buffer[MAX_PATH] = {};
        if (SHGetPathFromIDListA(chosen, buffer)) path = buffer;
        CoTaskMemFree(chosen);
    }
    return path;
}

void SetFolderBrowserAnswer(FolderBrowserAnswer answer) { FolderAnswer() = std::move(answer); }

std::string ChooseOpenFile(const std::string& filter) {
    const ModalScope open;
    if (FileAnswer()) return FileAnswer()(filter);
    // The dialog wants the pairs separated by NULs and the list ended by two. A GBK character's
    // second byte may be "|", so double-byte characters are stepped over whole.
    std::string pairs = filter;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (IsDBCSLeadByteEx(936, static_cast<BYTE>(pairs[i])))
            ++i;
        else if (pairs[i] == '|')
            pairs[i] = '\0';
    }
    pairs.append(2, '\0');
    DialogOwnership modal;
    char path[MAX_PATH * 4] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = modal.Owner();
    dialog.lpstrFilter = pairs.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    // The program's later relative paths must not follow the user's browsing.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // OFN_NOCHANGEDIR is ignored by GetOpenFileName: the folder the user browsed to would stay the
    // current directory, and could not be renamed, deleted or ejected while the program runs.
    char current[MAX_PATH * 2] = {};
    const DWORD kept = GetCurrentDirectoryA(sizeof current, current);
    const BOOL chosen = OpenFileDialogCall() ? OpenFileDialogCall()(&dialog) : GetOpenFileNameA(&dialog);
    if (kept > 0 && kept < sizeof current) SetCurrentDirectoryA(current);
    return chosen ? std::string(path) : std::string();
}

void SetOpenFileAnswer(OpenFileAnswer answer) { FileAnswer() = std::move(answer); }

void SetFolderDialogForTests(FolderDialog dialog) { FolderDialogCall() = std::move(dialog); }

void SetOpenFileDialogForTests(OpenFileDialog dialog) { OpenFileDialogCall() = std::move(dialog); }
