#include "verify/DesktopFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace {
DesktopFolderAnswer& DesktopAnswer() {
    static DesktopFolderAnswer answer;
    return answer;
}
}  // namespace

void SetDesktopFolderForTests(DesktopFolderAnswer answer) { DesktopAnswer() = std::move(answer); }

std::string DesktopFolder() {
    if (DesktopAnswer()) return DesktopAnswer()();
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return {};
    return path;
}
