#include "verify/GridModel.h"

#include <algorithm>

namespace {
class SharedHold {
public:
    explicit SharedHold(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockShared(&lock_); }
    ~SharedHold() { ReleaseSRWLockShared(&lock_); }
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;

private:
    SRWLOCK& lock_;
};
class ExclusiveHold {
public:
    explicit ExclusiveHold(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveHold() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

private:
    SRWLOCK& lock_;
};
}  // namespace

int GridModel::RowCount() const {
    SharedHold hold(lock_);
    return rows_;
}

int GridModel::ColumnCount() const {
    SharedHold hold(lock_);
    return columns_;
}

void GridModel::SetColumnCount(int columns) {
    {
        ExclusiveHold hold(lock_);
        columns = std::max(columns, 0);
        if (columns == columns_) return;
        std::vector<std::string> texts(static_cast<size_t>(rows_) * columns);
        std::vector<COLORREF> colors(texts.size(), defaultColor_);
        std::vector<CellAlign> aligns(texts.size(), CellAlign::Left);
        const int kept = std::min(columns, columns_);
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < kept; ++c) {
                const size_t from = static_cast<size_t>(r) * columns_ + c, to = static_cast<size_t>(r) * columns + c;
                texts[to] = std::move(texts_[from]);
                colors[to] = colors_[from];
                aligns[to] = aligns_[from];
            }
        }
        texts_.swap(texts);
        colors_.swap(colors);
        aligns_.swap(aligns);
        columns_ = columns;
        Recount();
        MarkAll();
    }
    Changed();
}

void GridModel::SetRowCount(int rows) {
    {
        ExclusiveHold hold(lock_);
        const int oldRows = rows_;
        rows_ = std::max(rows, 0);
        const size_t cells = static_cast<size_t>(rows_) * columns_;
        texts_.resize(cells);
        colors_.resize(cells, defaultColor_);
        aligns_.resize(cells, CellAlign::Left);
        if (rows_ <= 1) {
            // Dropping every data row gives their memory back too.
            texts_.shrink_to_fit();
            colors_.shrink_to_fit();
            aligns_.shrink_to_fit();
        }
        if (rows_ != oldRows) Recount();
        MarkAll();
    }
    Changed();
}

int GridModel::AppendRow() {
    int row;
    {
        ExclusiveHold hold(lock_);
        row = rows_++;
        const size_t cells = static_cast<size_t>(rows_) * columns_;
        texts_.resize(cells);
        colors_.resize(cells, defaultColor_);
        aligns_.resize(cells, CellAlign::Left);
        // The new row's cells are empty.
        if (row >= 1 && countedColumn_ >= 0 && countedColumn_ < columns_) ++emptyCount_;
        if (row >= 1 && talliedColumn_ >= 0 && talliedColumn_ < columns_) {
            for (size_t i = 0; i < talliedTexts_.size(); ++i) tallies_[i] += talliedTexts_[i].empty();
        }
        MarkRows(row, row);
    }
    Changed();
    return row;
}

bool GridModel::SetCellText(int row, int column, const std::string& text) {
    {
        ExclusiveHold hold(lock_);
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return false;
        std::string& cell = texts_[static_cast<size_t>(row) * columns_ + column];
        if (row >= 1) Count(column, cell, text);
        cell = text;
        MarkRows(row, row);
    }
    Changed();
    return true;
}

std::string GridModel::CellText(int row, int column) const {
    SharedHold hold(lock_);
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return std::string();
    return texts_[static_cast<size_t>(row) * columns_ + column];
}

bool GridModel::Clip(int& row1, int& column1, int& row2, int& column2) const {
    if (row1 > row2) std::swap(row1, row2);
    if (column1 > column2) std::swap(column1, column2);
    row1 = std::max(row1, 0);
    column1 = std::max(column1, 0);
    row2 = std::min(row2, rows_ - 1);
    column2 = std::min(column2, columns_ - 1);
    return row1 <= row2 && column1 <= column2;
}

void GridModel::SetTextColor(int row1, int column1, int row2, int column2, COLORREF color) {
    {
        ExclusiveHold hold(lock_);
        if (!Clip(row1, column1, row2, column2)) return;
        for (int r = row1; r <= row2; ++r)
            for (int c = column1; c <= column2; ++c) colors_[static_cast<size_t>(r) * columns_ + c] = color;
        MarkRows(row1, row2);
    }
    Changed();
}

COLORREF GridModel::CellTextColor(int row, int column) const {
    SharedHold hold(lock_);
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return defaultColor_;
    return colors_[static_cast<size_t>(row) * columns_ + column];
}

void GridModel::SetAlignment(int row1, int column1, int row2, int column2, CellAlign align) {
    {
        ExclusiveHold hold(lock_);
        if (!Clip(row1, column1, row2, column2)) return;
        for (int r = row1; r <= row2; ++r)
            for (int c = column1; c <= column2; ++c) aligns_[static_cast<size_t>(r) * columns_ + c] = align;
        MarkRows(row1, row2);
    }
    Changed();
}

CellAlign GridModel::CellAlignment(int row, int column) const {
    SharedHold hold(lock_);
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return CellAlign::Left;
    return aligns_[static_cast<size_t>(row) * columns_ + column];
}

void GridModel::SetDefaultTextColor(COLORREF color) {
    ExclusiveHold hold(lock_);
    // Cells keep the colour they were given; the default applies to cells made from now on and
    // to every cell still at the old default.
    for (COLORREF& c : colors_)
        if (c == defaultColor_) c = color;
    defaultColor_ = color;
}

void GridModel::ReadRow(int row, std::vector<CellView>& out) const {
    SharedHold hold(lock_);
    out.resize(static_cast<size_t>(columns_));
    if (row < 0 || row >= rows_) {
        for (CellView& cell : out) cell = {std::string(), defaultColor_, CellAlign::Left};
        return;
    }
    const size_t base = static_cast<size_t>(row) * columns_;
    for (int c = 0; c < columns_; ++c) {
        out[c].text = texts_[base + c];
        out[c].color = colors_[base + c];
        out[c].align = aligns_[base + c];
    }
}

void GridModel::SetChangeCallback(ChangeCallback changed) {
    auto held = changed ? std::make_shared<const ChangeCallback>(std::move(changed)) : nullptr;
    ExclusiveHold hold(lock_);
    changed_ = std::move(held);
}

void GridModel::CountEmptyCellsOf(int column) {
    ExclusiveHold hold(lock_);
    countedColumn_ = column;
    Recount();
}

int GridModel::EmptyCellCount() const {
    SharedHold hold(lock_);
    return emptyCount_;
}

bool GridModel::ReorderRows(const std::vector<int>& order) {
    {
        ExclusiveHold hold(lock_);
        if (rows_ < 1 || order.size() != static_cast<size_t>(rows_ - 1)) return false;
        std::vector<bool> seen(static_cast<size_t>(rows_), false);
        for (int row : order) {
            if (row < 1 || row >= rows_ || seen[static_cast<size_t>(row)]) return false;
            seen[static_cast<size_t>(row)] = true;
        }
        const size_t width = static_cast<size_t>(columns_);
        std::vector<std::string> texts(texts_.size());
        std::vector<COLORREF> colors(colors_.begin(), colors_.end());
        std::vector<CellAlign> aligns(aligns_.begin(), aligns_.end());
        for (size_t c = 0; c < width; ++c) texts[c] = std::move(texts_[c]);  // the header row stays
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t to = (i + 1) * width, from = static_cast<size_t>(order[i]) * width;
            for (size_t c = 0; c < width; ++c) {
                texts[to + c] = std::move(texts_[from + c]);
                colors[to + c] = colors_[from + c];
                aligns[to + c] = aligns_[from + c];
            }
        }
        texts_.swap(texts);
        colors_.swap(colors);
        aligns_.swap(aligns);
        MarkAll();  // the counts are of the same cells
    }
    Changed();
    return true;
}

void GridModel::TallyTextsOf(int column, std::vector<std::string> texts) {
    ExclusiveHold hold(lock_);
    talliedColumn_ = column;
    talliedTexts_ = std::move(texts);
    Recount();
}

int GridModel::TalliedCount(size_t index) const {
    SharedHold hold(lock_);
    return index < tallies_.size() ? tallies_[index] : 0;
}

void GridModel::Recount() {
    emptyCount_ = 0;
    tallies_.assign(talliedTexts_.size(), 0);
    for (int r = 1; r < rows_; ++r) {
        const std::string* row = &texts_[static_cast<size_t>(r) * columns_];
        if (countedColumn_ >= 0 && countedColumn_ < columns_) emptyCount_ += row[countedColumn_].empty();
        if (talliedColumn_ < 0 || talliedColumn_ >= columns_) continue;
        for (size_t i = 0; i < talliedTexts_.size(); ++i) tallies_[i] += row[talliedColumn_] == talliedTexts_[i];
    }
}

void GridModel::Count(int column, const std::string& from, const std::string& to) {
    if (column == countedColumn_) emptyCount_ += static_cast<int>(to.empty()) - static_cast<int>(from.empty());
    if (column != talliedColumn_) return;
    for (size_t i = 0; i < talliedTexts_.size(); ++i) {
        tallies_[i] += static_cast<int>(to == talliedTexts_[i]) - static_cast<int>(from == talliedTexts_[i]);
    }
}

void GridModel::MarkRows(int first, int last) {
    markedFirst_ = std::min(markedFirst_, first);
    markedLast_ = std::max(markedLast_, last);
}

void GridModel::TakeMarkedRows(int& first, int& last) {
    ExclusiveHold hold(lock_);
    first = markedFirst_;
    last = markedLast_;
    markedFirst_ = INT_MAX;
    markedLast_ = -1;
}

void GridModel::Changed() {
    std::shared_ptr<const ChangeCallback> changed;
    {
        SharedHold hold(lock_);
        changed = changed_;
    }
    if (changed) (*changed)();
}
