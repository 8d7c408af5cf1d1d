#pragma once
// The crop page's log, 列表框_日志: one line per step of a crop or a batch resize.
//
// Threads: window thread. Workers' lines come to it as reports of their run. Once the window is
// gone the messages go nowhere.
#include <windows.h>

#include <string>

// Adds the text as the new last line and scrolls the log to its end; the box shows it a moment
// later, with every other line added meanwhile. The callers put FormatNow in front of their lines.
void AppendLogLine(HWND log, const std::string& text);
// Empties the log, as a run does when it starts.
void ClearLog(HWND log);
