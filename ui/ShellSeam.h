#pragma once
#include <windows.h>

#include <functional>
#include <string>

// What the program asks of the shell and the clipboard beyond dialogs, through one seam each so
// tests can see it. Window thread only; the thread has COM (OLE) initialised.

// Opens the file's folder in the shell's file window with the file selected; false when the
// shell could not be asked.
bool ShowInFolder(const std::string& path);

// The shell's file window program in the Windows folder, by its full path; empty when that folder
// cannot be had.
std::string ExplorerProgramPath();

using ShowInFolderAnswer = std::function<bool(const std::string& path)>;
// Replaces the shell until called again with an empty function.
void SetShowInFolderForTests(ShowInFolderAnswer answer);

// Puts GBK text on the clipboard as text and as Unicode text, owned by the given window of the
// calling thread; false when the clipboard could not be had.
bool CopyTextToClipboard(HWND owner, const std::string& text);
