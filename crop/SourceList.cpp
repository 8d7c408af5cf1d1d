#include "crop/SourceList.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "imaging/ImageProbe.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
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

int SourceRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string SourceCell(HWND list, int row, int column) {
    if (row < 0 || row >= SourceRowCount(list)) return {};
    return Cell(list, row, column);
}

int SelectedSourceRow(HWND list) {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string LastPathPart(const std::string& path) { return path.substr(AfterLastBackslash(path)); }

std::string ResolutionOfFile(const std::string& path) {
    const ImageSize size = ProbeImageSize(ReadWholeFile(path));
    return std::to_string(size.width) + "*" + std::to_string(size.height);
}
