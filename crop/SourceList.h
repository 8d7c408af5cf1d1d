#pragma once
// The cells of the crop page's source list 超级列表框1: one row per file, five text cells. The
// rows live only in the list view.
//
// Threads: these take the list's handle and only send it messages, so a worker may call them
// too: the list then does the work on the window thread, which must be dispatching (the long
// runs wait with PumpMessages) and must never wait for a lock the worker holds. Each call is one
// step; rows may change between two calls of a worker. Once the window is gone they find no row.
// The page's handlers of the list: crop/CropPage.h.
#include <windows.h>

#include <string>

struct SourceImageRow {
    enum Column : int { 序号, 图片路径, 名称, 分辨率, 状态, kColumnCount };
};

// A new last row with 序号, path and name; 分辨率 and 状态 empty. Gives its index, or -1.
int InsertSourceRow(HWND list, const std::string& path, const std::string& name);
int SourceRowCount(HWND list);
// The cell's text; empty for a row or column that does not exist.
std::string SourceCell(HWND list, int row, int column);
void SetSourceCell(HWND list, int row, int column, const std::string& text);
// The rows whose 状态 is empty.
int CountPendingRows(HWND list);
// The first row from firstRow on (a negative start counts as 0) whose cell in the column equals
// the text byte for byte, or -1.
int FindRowByCell(HWND list, const std::string& text, int column, int firstRow = 0);
// The selected row, or -1.
int SelectedSourceRow(HWND list);

// The text after the last "\" (GBK aware), the whole text when it has none.
std::string LastPathPart(const std::string& path);
// "width*height" of a file from one read and one measure; "0*0" when no picture.
std::string ResolutionOfFile(const std::string& path);
