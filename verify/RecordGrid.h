#pragma once
#include "verify/GridModel.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The record grid of the page "校验图片": the window that draws a GridModel (verify/GridModel.h)
// and takes the user's clicks, keys and scrolling.
//
// Threads: the grid window and its structure (row and column counts, widths, display settings,
// the current cell, the events) belong to the window thread; cells may be written from any
// thread through the model. A write from another thread asks the window, by a posted message, to
// repaint; it never waits for it.


// The grid's events reach its parent as WM_NOTIFY with the grid's control id, as a stock
// control's do, so that they run where every other handler of the window runs.
enum RecordGridNotification : UINT {
    kGridCurrentCellChanged = 0x5101,  // an NMHDR
    kGridRightButtonPressed = 0x5102,  // a GridButtonNotification
    kGridHeaderClicked = 0x5103,       // a GridColumnNotification
    kGridRowDoubleClicked = 0x5104,    // an NMHDR; the row is the current row
    kGridCopyPressed = 0x5105,         // an NMHDR: Ctrl+C or Ctrl+Insert
};
struct GridButtonNotification {
    NMHDR header;
    POINT screenPoint;
};
struct GridColumnNotification {
    NMHDR header;
    int column;
};

class RecordGrid {
public:
    static constexpr UINT kRepaintMessage = WM_APP + 0x51;

    // The grid behind a window of kRecordGridClass.
    static RecordGrid* FromWindow(HWND hwnd);
    HWND Handle() const { return hwnd_; }

    // The model outlives the window for whoever still holds it (a run cut short by the close).
    const std::shared_ptr<GridModel>& Model() const { return model_; }
    int RowCount() const { return model_->RowCount(); }
    void SetColumnCount(int columns);
    void SetRowCount(int rows);
    int AppendRow();
    void SetCellText(int row, int column, const std::string& text) { model_->SetCellText(row, column, text); }
    std::string CellText(int row, int column) const { return model_->CellText(row, column); }
    void SetTextColor(int row1, int column1, int row2, int column2, COLORREF color);
    void SetAlignment(int row1, int column1, int row2, int column2, CellAlign align);
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;

    // Row of the focused cell; below 1 when no data cell has the focus.
    int CurrentRow() const { return currentRow_; }
    int CurrentColumn() const { return currentColumn_; }
    // Moves the focus to a data cell as a click would, raising kGridCurrentCellChanged when it
    // changed.
    void SetCurrentCell(int row, int column);

    void SetGridLineColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);
    void SetDefaultTextColor(COLORREF color);
    void SetRowHeight(int height);
    void SetDefaultColumnWidth(int width);
    void SetFixedRows(int rows);
    void SetFixedColumns(int columns);
    int RowHeight() const { return rowHeight_; }
    int FirstVisibleRow() const { return topRow_; }
    // Scrolls so that the row lies in view.
    void EnsureVisible(int row);

    // The data cell at a client point, row and column; false for the fixed cells or outside.
    bool HitTest(POINT client, int& row, int& column) const;
    // The column whose header cell lies under a client point, the fixed column included; -1 when
    // the point is not on the header row.
    int HeaderColumnAt(POINT client) const;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Repainter;
    // Invalidates what of the model's marked rows is in view: a run writing rows out of sight
    // costs no repaint.
    void InvalidateMarkedRows();
    explicit RecordGrid(HWND hwnd);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnVScroll(int code);
    void OnHScroll(int code);
    void OnKeyDown(WPARAM key);
    void OnWheel(int distance);
    void ScrollTo(int topRow, int leftPixel);
    void UpdateScrollBars();
    void ScrollBarsChanged();
    void Notify(NMHDR& header) const;
    int VisibleDataRows() const;
    int DataRowsTotal() const;
    int ColumnLeft(int column) const;  // in content pixels, before horizontal scrolling
    int TotalWidth() const;

    HWND hwnd_;
    std::shared_ptr<GridModel> model_ = std::make_shared<GridModel>();
    // What the model's change callback reaches; it outlives the window for a writer still holding
    // the model, and knows the grid only on the window thread, while the window lives.
    std::shared_ptr<Repainter> repainter_;
    bool invalidated_ = false;  // a repaint of the whole grid is already due
    std::vector<int> widths_;
    int defaultWidth_ = 60;
    int rowHeight_ = 20;
    int fixedRows_ = 1;
    int fixedColumns_ = 1;
    COLORREF gridLineColor_ = 0xC0C0C0;
    COLORREF backgroundColor_ = 0xFFFFFF;
    int topRow_ = 1;     // first data row shown below the fixed rows
    int leftPixel_ = 0;  // horizontal scroll of the non-fixed columns
    int currentRow_ = 0;
    int currentColumn_ = 0;
    int wheelRest_ = 0;             // the wheel's distance not yet scrolled
    bool scrollBarsStale_ = false;  // brought up to date before the next paint
    HFONT font_ = nullptr;
};

extern const char kRecordGridClass[];
void RegisterRecordGridClass(HINSTANCE instance);
