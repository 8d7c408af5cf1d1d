#include "crop/SourceRows.h"

#include <algorithm>

namespace {
const std::string kNoText;
}  // namespace

int SourceRows::AddListener(ChangeCallback changed) {
    listeners_.emplace_back(nextListener_, std::move(changed));
    return nextListener_++;
}

void SourceRows::RemoveListener(int number) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [number](const auto& listener) { return listener.first == number; }),
                     listeners_.end());
}

void SourceRows::Tell(const Change& change) const {
    for (const auto& listener : listeners_) listener.second(change);
}

void SourceRows::Pending(int row, bool was, bool now) {
    pending_ += static_cast<int>(now) - static_cast<int>(was);
    if (now) firstPendingFrom_ = std::min(firstPendingFrom_, row);
}

const std::string& SourceRows::Cell(int row, int column) const {
    if (row < 0 || row >= Count() || column < 0 || column >= SourceImageRow::kColumnCount) return kNoText;
    return rows_[static_cast<size_t>(row)].cells[column];
}

void SourceRows::SetCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= Count() || column < 0 || column >= SourceImageRow::kColumnCount) return;
    std::string& cell = rows_[static_cast<size_t>(row)].cells[column];
    if (cell == text) return;
    if (column == SourceImageRow::状态) Pending(row, cell.empty(), text.empty());
    cell = text;
    Tell({false, row, row});
}

int SourceRows::IndexOf(SourceRowId id) const {
    if (indexStale_) {
        index_.clear();
        for (size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].id] = static_cast<int>(i);
        indexStale_ = false;
    }
    const auto found = index_.find(id);
    return found == index_.end() ? -1 : found->second;
}

SourceRowId SourceRows::Append(const std::string& path, const std::string& name, const std::string& resolution) {
    const int index = Count();
    Row row{nextId_++, {std::to_string(index + 1), path, name, resolution, std::string()}};
    if (!indexStale_) index_[row.id] = index;
    rows_.push_back(std::move(row));
    Pending(index, false, true);
    Tell({true, index, index});
    return rows_.back().id;
}

std::vector<SourceRowId> SourceRows::AppendMany(const std::vector<NewRow>& rows) {
    std::vector<SourceRowId> ids;
    ids.reserve(rows.size());
    const int first = Count();
    rows_.reserve(rows_.size() + rows.size());
    for (const NewRow& added : rows) {
        const int index = Count();
        Row row{nextId_++, {std::to_string(index + 1), added.path, added.name, std::string(), std::string()}};
        if (!indexStale_) index_[row.id] = index;
        ids.push_back(row.id);
        rows_.push_back(std::move(row));
        Pending(index, false, true);
    }
    if (!rows.empty()) Tell({true, first, Count() - 1});
    return ids;
}

void SourceRows::Delete(int row) {
    if (row < 0 || row >= Count()) return;
    Pending(row, rows_[static_cast<size_t>(row)].cells[SourceImageRow::状态].empty(), false);
    rows_.erase(rows_.begin() + row);
    if (row < firstPendingFrom_) --firstPendingFrom_;
    indexStale_ = true;
    Change change{true, row, Count() - 1};
    change.deleted = row;
    Tell(change);
}

void SourceRows::Clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    index_.clear();
    indexStale_ = false;
    pending_ = 0;
    firstPendingFrom_ = 0;
    Change change{true, 0, -1};
    change.deleted = -2;
    Tell(change);
}

void SourceRows::ClearStatusMarks() {
    for (int row = 0; row < Count(); ++row) {
        std::string& mark = rows_[static_cast<size_t>(row)].cells[SourceImageRow::状态];
        Pending(row, mark.empty(), true);
        mark.clear();
    }
    if (!rows_.empty()) Tell({false, 0, Count() - 1});
}

int SourceRows::FirstPending() const {
    if (pending_ == 0) return -1;
    while (firstPendingFrom_ < Count() && !rows_[static_cast<size_t>(firstPendingFrom_)].cells[SourceImageRow::状态].empty())
        ++firstPendingFrom_;
    return firstPendingFrom_ < Count() ? firstPendingFrom_ : -1;
}

int SourceRows::FindRowByCell(const std::string& text, int column, int firstRow) const {
    if (column < 0 || column >= SourceImageRow::kColumnCount) return -1;
    for (int row = std::max(firstRow, 0); row < Count(); ++row) {
        if (rows_[static_cast<size_t>(row)].cells[column] == text) return row;
    }
    return -1;
}
