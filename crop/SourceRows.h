#pragma once
// The crop page's source list 超级列表框1 as a model: one row per file, five text cells, each row
// with an id of its own that stays while the row does. The list view only shows it (owner data);
// runs and scans find their rows again by id, at no cost that grows with the number of rows.
//
// Threads: window thread only. Workers never touch it: what they find goes to the window thread
// as reports keyed by row id.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct SourceImageRow {
    enum Column : int { 序号, 图片路径, 名称, 分辨率, 状态, kColumnCount };
};

using SourceRowId = uint64_t;

class SourceRows {
public:
    // What changed, for the view: rows from `first` to the end (the count changed: appended or
    // deleted rows), or the cells of rows first to last.
    struct Change {
        bool countChanged;
        int first, last;
        int deleted = -1;  // the one row deleted, when that is the change; -2 for every row
    };
    using ChangeCallback = std::function<void(const Change&)>;
    // Told of every change, after it; gives the listener's number for RemoveListener.
    int AddListener(ChangeCallback changed);
    void RemoveListener(int number);

    int Count() const { return static_cast<int>(rows_.size()); }
    // The cell's text; empty for a row or column that does not exist.
    const std::string& Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);
    SourceRowId IdAt(int row) const { return rows_[static_cast<size_t>(row)].id; }
    // The row's index, or -1 once it is gone.
    int IndexOf(SourceRowId id) const;

    // A new last row: 序号 is its index plus 1, 状态 empty.
    SourceRowId Append(const std::string& path, const std::string& name, const std::string& resolution);
    struct NewRow {
        std::string path, name;
    };
    // Many at once, told as one change; their ids in order.
    std::vector<SourceRowId> AppendMany(const std::vector<NewRow>& rows);
    void Delete(int row);
    void Clear();
    // Every 状态 empty.
    void ClearStatusMarks();

    // Rows whose 状态 is empty, counted as cells change.
    int PendingCount() const { return pending_; }
    // The first of them, or -1; costs nothing that grows with the rows over a run.
    int FirstPending() const;
    // The first row from firstRow on (a negative start counts as 0) whose cell in the column equals
    // the text byte for byte, or -1.
    int FindRowByCell(const std::string& text, int column, int firstRow = 0) const;

private:
    struct Row {
        SourceRowId id;
        std::string cells[SourceImageRow::kColumnCount];
    };
    void Tell(const Change& change) const;
    void Pending(int row, bool was, bool now);

    std::vector<Row> rows_;
    SourceRowId nextId_ = 1;
    int pending_ = 0;
    // Rows below this one are not pending: where FirstPending starts looking.
    mutable int firstPendingFrom_ = 0;
    // Ids to indices, made again after a deletion when next asked.
    mutable std::unordered_map<SourceRowId, int> index_;
    mutable bool indexStale_ = false;
    std::vector<std::pair<int, ChangeCallback>> listeners_;
    int nextListener_ = 1;
};
