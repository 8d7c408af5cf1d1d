#include "crop/SourceList.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "imaging/ImageProbe.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
void SetCell(HWND list, int row, int column, const std::string& text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

std::string Cell(HWND list, int row, int column) {
    if (column < 0 || column >= SourceImageRow::kColumnCount) return {};
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        // The message's result counts characters on common controls 6, not bytes: a GBK text's
        // length is taken from the text itself. One that comes near the buffer's end may have
        // been cut, a double-byte character short.
        const size_t length = strnlen(buffer.data(), buffer.size());
        if (length + 2 < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}
}  // namespace

// 序号 is the position at insertion and is never rewritten, so deletions leave gaps and later
// rows may repeat a number.
int InsertSourceRow(HWND list, const std::string& path, const std::string& name) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>("");
    const int index = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (index < 0) return index;
    SetCell(list, index, SourceImageRow::序号, std::to_string(index + 1));
    SetCell(list, index, SourceImageRow::图片路径, path);
    SetCell(list, index, SourceImageRow::名称, name);
    return index;
}

int SourceRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string SourceCell(HWND list, int row, int column) {
    if (row < 0 || row >= SourceRowCount(list)) return {};
    return Cell(list, row, column);
}

void SetSourceCell(HWND list, int row, int column, const std::string& text) {
    if (column < 0 || column >= SourceImageRow::kColumnCount) return;
    SetCell(list, row, column, text);
}

int CountPendingRows(HWND list) {
    int pending = 0;
    for (int row = 0; row < SourceRowCount(list); ++row) pending += Cell(list, row, SourceImageRow::状态).empty();
    return pending;
}

int FindRowByCell(HWND list, const std::string& text, int column, int firstRow) {
    if (column < 0 || column >= SourceImageRow::kColumnCount) return -1;
    for (int row = std::max(firstRow, 0); row < SourceRowCount(list); ++row) {
        if (Cell(list, row, column) == text) return row;
    }
    return -1;
}

int SelectedSourceRow(HWND list) {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string LastPathPart(const std::string& path) { return path.substr(AfterLastBackslash(path)); }

std::string ResolutionOfFile(const std::string& path) {
    const ImageSize size = ProbeImageSize(ReadWholeFile(path));
    return std::to_string(size.width) + "*" + std::to_string(size.height);
}
