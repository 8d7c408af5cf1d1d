// The record grid's rows beyond the scan and the run: sorted by a column, a row's file shown in
// its folder, a row copied.
#include "verify/VerifyPage.h"

#include "ui/PageHost.h"
#include "ui/ShellSeam.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {
// A cell as a number: 编号 as it reads, 分辨率 as its width times its height. A cell without one
// (a row not yet verified) comes before every number.
int64_t NumberOf(const std::string& text, int column) {
    if (text.empty()) return -1;
    if (column != ImageRecord::分辨率) return std::atoll(text.c_str());
    const size_t star = text.find('*');
    if (star == std::string::npos) return -1;
    return std::atoll(text.c_str()) * std::atoll(text.c_str() + star + 1);
}

bool SortsAsNumber(int column) { return column == ImageRecord::编号 || column == ImageRecord::分辨率; }
}  // namespace

void VerifyPage::SortRecords(int column) {
    if (column < 0 || column >= ImageRecord::kColumnCount) return;
    GridModel& model = *grid_->Model();
    const int rows = model.RowCount();
    if (rows <= 2) return;
    sortDescending_ = column == sortColumn_ && !sortDescending_;
    sortColumn_ = column;

    struct Key {
        int row;
        int64_t number;
        std::string text;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(rows - 1));
    for (int row = 1; row < rows; ++row) {
        std::string text = model.CellText(row, column);
        const int64_t number = SortsAsNumber(column) ? NumberOf(text, column) : 0;
        keys.push_back({row, number, SortsAsNumber(column) ? std::string() : std::move(text)});
    }
    const bool descending = sortDescending_;
    auto before = [column, descending](const Key& a, const Key& b) {
        int order;
        if (SortsAsNumber(column)) {
            order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        } else {
            order = CompareStringA(LOCALE_USER_DEFAULT, 0, a.text.c_str(), static_cast<int>(a.text.size()),
                                   b.text.c_str(), static_cast<int>(b.text.size())) -
                    CSTR_EQUAL;
        }
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), before);

    std::vector<int> order(keys.size());
    int current = grid_->CurrentRow(), currentAt = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        order[i] = keys[i].row;
        if (keys[i].row == current) currentAt = static_cast<int>(i) + 1;
    }
    if (!model.ReorderRows(order)) return;
    if (currentAt > 0) grid_->SetCurrentCell(currentAt, grid_->CurrentColumn());
}

void VerifyPage::ShowRecordInFolder() {
    const int row = grid_->CurrentRow();
    if (row < 1) return;
    const std::string path = grid_->CellText(row, ImageRecord::文件路径);
    if (!path.empty()) ShowInFolder(path);
}

void VerifyPage::CopySelectedRecord() {
    const int row = grid_->CurrentRow();
    if (row < 1) return;
    std::string line;
    for (int column = 0; column < ImageRecord::kColumnCount; ++column) {
        if (column > 0) line += '\t';
        line += grid_->CellText(row, column);
    }
    CopyTextToClipboard(host_.Window(), line);
}
