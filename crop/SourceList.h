#pragma once
// What is read of the source list 超级列表框1 through the control itself, and the texts its rows
// are made of. The rows are the page's model (crop/SourceRows.h); the list view shows it and asks
// the page for each cell it draws or is asked for.
//
// Threads: window thread (or a thread the window thread answers); these only send the list
// messages. Once the window is gone they find no row.
#include "crop/SourceRows.h"

#include <windows.h>

#include <string>

int SourceRowCount(HWND list);
// The cell's text as the list view gives it; empty for a row or column that does not exist.
std::string SourceCell(HWND list, int row, int column);
// The selected row, or -1.
int SelectedSourceRow(HWND list);
// The rows whose 状态 is empty.
inline int CountPendingRows(const SourceRows& rows) { return rows.PendingCount(); }

// The text after the last "\" (GBK aware), the whole text when it has none.
std::string LastPathPart(const std::string& path);
// "width*height" of a file from one read and one measure; "0*0" when no picture.
std::string ResolutionOfFile(const std::string& path);
