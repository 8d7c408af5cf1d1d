#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Every message box of the program goes through here, so tests can answer it and see what it said.

// The program's message: no owner window, caption "信息：", OK button, task-modal.
int ShowInfoMessage(const std::string& text);

// A question in the same box with Yes and No buttons (MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL):
// true when the user chose Yes.
bool AskYesNo(const std::string& text);

// A message in UTF-16, for text that must read right whatever the system's ANSI code page: the
// same box, shown with MessageBoxW.
int ShowWideMessage(const std::wstring& text);
using WideMessageAnswer = std::function<int(const std::wstring& text)>;
// Replaces the real box for ShowWideMessage until called again with an empty function.
void SetWideMessageAnswer(WideMessageAnswer answer);

using MessageBoxAnswer = std::function<int(const std::string& text, const std::string& caption, UINT style)>;
// Replaces the real message box until called again with an empty function.
void SetMessageBoxAnswer(MessageBoxAnswer answer);
