#pragma once
// The record grid's cells as a model: texts, colours and alignments by row and column, row 0 and
// column 0 being the fixed header row and column, with the counts the verification page keeps of
// them. The grid window (verify/RecordGrid.h) only draws it.
//
// Threads: the structure (row and column counts, a reorder) changes on the window thread. Cell
// texts, colours and alignments may be read and written from any thread: the model guards them
// with a reader/writer lock of its own, held only while a cell is copied, never while waiting for
// anything else, and never while the change callback runs.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class CellAlign : uint8_t { Left, Center, Right };

class GridModel {
public:
    int RowCount() const;
    int ColumnCount() const;
    void SetColumnCount(int columns);
    void SetRowCount(int rows);
    int AppendRow();  // the new row's index

    bool SetCellText(int row, int column, const std::string& text);
    std::string CellText(int row, int column) const;
    void SetTextColor(int row1, int column1, int row2, int column2, COLORREF color);
    COLORREF CellTextColor(int row, int column) const;
    void SetAlignment(int row1, int column1, int row2, int column2, CellAlign align);
    CellAlign CellAlignment(int row, int column) const;
    void SetDefaultTextColor(COLORREF color);

    // A cell of each row, read under one hold of the lock: what painting needs for a row.
    struct CellView {
        std::string text;
        COLORREF color;
        CellAlign align;
    };
    void ReadRow(int row, std::vector<CellView>& out) const;

    // Keeps count of the data rows (row 1 on) whose cell in this column is empty, so that the
    // count costs nothing however many rows there are; -1 counts nothing.
    void CountEmptyCellsOf(int column);
    int EmptyCellCount() const;
    // Keeps count, in the same way, of the data rows whose cell in this column holds exactly one
    // of these texts, each on its own; replaces any earlier tally. TalliedCount(i) is the count of
    // texts[i].
    void TallyTextsOf(int column, std::vector<std::string> texts);
    int TalliedCount(size_t index) const;

    // Called after every change, on the thread that made it, with no lock held; its holder reads
    // what changed with TakeMarkedRows. Whoever is called is held until the next call replaces it,
    // so a writer on another thread never calls what the window thread has let go.
    using ChangeCallback = std::function<void()>;
    void SetChangeCallback(ChangeCallback changed);
    // The rows changed since the last call (first > last for none; 0 to INT_MAX for a change of
    // shape), unmarked.
    void TakeMarkedRows(int& first, int& last);

    // Puts the data rows in a new order, each row whole (its texts, colours and alignments):
    // order[i] is the row that becomes row i + 1. Any other list than a permutation of the data
    // rows changes nothing and gives false.
    bool ReorderRows(const std::vector<int>& order);

private:
    bool Clip(int& row1, int& column1, int& row2, int& column2) const;
    // Rows first to last need repainting; the lock must be held. Everything, for a change of shape.
    void MarkRows(int first, int last);
    void MarkAll() { MarkRows(0, INT_MAX); }
    // Tells the change callback of the rows marked since it last took them.
    void Changed();

    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    int rows_ = 0;
    int columns_ = 0;
    COLORREF defaultColor_ = 0;
    std::vector<std::string> texts_;  // row-major, rows_ × columns_
    std::vector<COLORREF> colors_;
    std::vector<CellAlign> aligns_;
    int countedColumn_ = -1;
    int emptyCount_ = 0;
    int talliedColumn_ = -1;
    std::vector<std::string> talliedTexts_;
    std::vector<int> tallies_;
    // Both counts from the cells; the lock must be held.
    void Recount();
    // A cell of a data row goes from one text to another; the lock must be held.
    void Count(int column, const std::string& from, const std::string& to);
    int markedFirst_ = INT_MAX;  // rows changed since the callback last looked, guarded by lock_
    int markedLast_ = -1;
    std::shared_ptr<const ChangeCallback> changed_;  // guarded by lock_
};
