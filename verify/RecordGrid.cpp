#include "verify/RecordGrid.h"

#include <windowsx.h>

#include <algorithm>

const char kRecordGridClass[] = "QuillmereRecordGrid";


// ---- window ----

// The model's change callback: on the window thread it invalidates what changed at once; from
// another thread one posted message covers every write until the window has repainted.
struct RecordGrid::Repainter {
    HWND window;
    DWORD ownerThread;
    RecordGrid* view;  // window thread only; nullptr once the window is gone
    volatile LONG posted = 0;

    void Changed() {
        if (GetCurrentThreadId() == ownerThread) {
            if (view != nullptr) view->InvalidateMarkedRows();
        } else if (InterlockedExchange(&posted, 1) == 0) {
            if (!PostMessageA(window, kRepaintMessage, 0, 0)) posted = 0;
        }
    }
};

RecordGrid::RecordGrid(HWND hwnd)
    : hwnd_(hwnd), repainter_(std::make_shared<Repainter>(Repainter{hwnd, GetCurrentThreadId(), this})) {
    std::shared_ptr<Repainter> repainter = repainter_;
    model_->SetChangeCallback([repainter] { repainter->Changed(); });
}

void RecordGrid::InvalidateMarkedRows() {
    int first, last;
    model_->TakeMarkedRows(first, last);
    // One invalidation per paint: a scan writes thousands of cells between two paints.
    if (first > last || invalidated_) return;
    if (first == 0 && last == INT_MAX) {
        invalidated_ = true;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    const int headerHeight = fixedRows_ * rowHeight_;
    const int visible = (client.bottom - headerHeight) / rowHeight_ + 1;  // as painted
    int top = INT_MAX, bottom = INT_MIN;
    if (first < fixedRows_) {
        top = first * rowHeight_;
        bottom = (std::min(last, fixedRows_ - 1) + 1) * rowHeight_;
    }
    const int shownFirst = std::max(first, topRow_), shownLast = std::min(last, topRow_ + visible - 1);
    if (shownFirst <= shownLast) {
        top = std::min(top, headerHeight + (shownFirst - topRow_) * rowHeight_);
        bottom = std::max(bottom, headerHeight + (shownLast - topRow_ + 1) * rowHeight_);
    }
    if (top >= bottom) return;  // nothing of it in view
    const RECT rows = {0, top, client.right, bottom};
    InvalidateRect(hwnd_, &rows, FALSE);
}

RecordGrid* RecordGrid::FromWindow(HWND hwnd) {
    char name[64] = {};
    if (hwnd == nullptr || !GetClassNameA(hwnd, name, sizeof name) || lstrcmpA(name, kRecordGridClass) != 0)
        return nullptr;
    return reinterpret_cast<RecordGrid*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void RecordGrid::SetColumnCount(int columns) {
    model_->SetColumnCount(columns);
    widths_.resize(static_cast<size_t>(std::max(columns, 0)), defaultWidth_);
    ScrollBarsChanged();
}

void RecordGrid::SetRowCount(int rows) {
    model_->SetRowCount(rows);
    if (currentRow_ >= std::max(rows, 0)) currentRow_ = 0;
    if (topRow_ >= std::max(rows, fixedRows_ + 1)) topRow_ = fixedRows_;
    ScrollBarsChanged();
}

int RecordGrid::AppendRow() {
    const int row = model_->AppendRow();
    ScrollBarsChanged();
    return row;
}

void RecordGrid::SetTextColor(int row1, int column1, int row2, int column2, COLORREF color) {
    model_->SetTextColor(row1, column1, row2, column2, color);
}

void RecordGrid::SetAlignment(int row1, int column1, int row2, int column2, CellAlign align) {
    model_->SetAlignment(row1, column1, row2, column2, align);
}

void RecordGrid::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= static_cast<int>(widths_.size())) return;
    widths_[column] = std::max(width, 0);
    ScrollBarsChanged();
}

int RecordGrid::ColumnWidth(int column) const {
    return column >= 0 && column < static_cast<int>(widths_.size()) ? widths_[column] : 0;
}

void RecordGrid::SetGridLineColor(COLORREF color) {
    gridLineColor_ = color;
    InvalidateRect(hwnd_, nullptr, FALSE);
}
void RecordGrid::SetBackgroundColor(COLORREF color) {
    backgroundColor_ = color;
    InvalidateRect(hwnd_, nullptr, FALSE);
}
void RecordGrid::SetDefaultTextColor(COLORREF color) {
    model_->SetDefaultTextColor(color);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::SetRowHeight(int height) {
    rowHeight_ = std::max(height, 1);
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::SetDefaultColumnWidth(int width) {
    defaultWidth_ = std::max(width, 0);
    for (int& w : widths_) w = defaultWidth_;
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::SetFixedRows(int rows) {
    fixedRows_ = std::max(rows, 0);
    topRow_ = std::max(topRow_, fixedRows_);
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::SetFixedColumns(int columns) {
    fixedColumns_ = std::max(columns, 0);
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

int RecordGrid::DataRowsTotal() const { return std::max(model_->RowCount() - fixedRows_, 0); }

int RecordGrid::VisibleDataRows() const {
    RECT client;
    GetClientRect(hwnd_, &client);
    return std::max(static_cast<int>(client.bottom - fixedRows_ * rowHeight_) / rowHeight_, 1);
}

int RecordGrid::ColumnLeft(int column) const {
    int x = 0;
    for (int c = 0; c < column && c < static_cast<int>(widths_.size()); ++c) x += widths_[c];
    return x;
}

int RecordGrid::HeaderColumnAt(POINT client) const {
    if (client.y < 0 || client.y >= fixedRows_ * rowHeight_ || client.x < 0) return -1;
    const int fixedWidth = ColumnLeft(fixedColumns_);
    // The fixed columns stay in place; the others move with the horizontal scroll.
    const int x = client.x < fixedWidth ? client.x : client.x + leftPixel_;
    for (int c = client.x < fixedWidth ? 0 : fixedColumns_; c < static_cast<int>(widths_.size()); ++c) {
        if (x >= ColumnLeft(c) && x < ColumnLeft(c + 1)) return c;
    }
    return -1;
}

int RecordGrid::TotalWidth() const { return ColumnLeft(static_cast<int>(widths_.size())); }

void RecordGrid::ScrollBarsChanged() {
    scrollBarsStale_ = true;
    // The scroll bars are brought up to date before the next paint, which must cover everything.
    if (invalidated_) return;
    invalidated_ = true;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::UpdateScrollBars() {
    scrollBarsStale_ = false;
    const int total = DataRowsTotal();
    const int page = VisibleDataRows();
    topRow_ = std::min(topRow_, std::max(fixedRows_ + total - page, fixedRows_));
    topRow_ = std::max(topRow_, fixedRows_);
    SCROLLINFO info = {sizeof info,
                       SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                       0,
                       std::max(total - 1, 0),
                       static_cast<UINT>(page),
                       topRow_ - fixedRows_,
                       0};
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);

    RECT client;
    GetClientRect(hwnd_, &client);
    const int width = TotalWidth();
    leftPixel_ = std::max(std::min(leftPixel_, width - static_cast<int>(client.right)), 0);
    SCROLLINFO horizontal = {sizeof horizontal,
                             SIF_RANGE | SIF_PAGE | SIF_POS,
                             0,
                             std::max(width - 1, 0),
                             static_cast<UINT>(client.right),
                             leftPixel_,
                             0};
    SetScrollInfo(hwnd_, SB_HORZ, &horizontal, TRUE);
}

void RecordGrid::ScrollTo(int topRow, int leftPixel) {
    const int oldTop = topRow_, oldLeft = leftPixel_;
    topRow_ = topRow;
    leftPixel_ = leftPixel;
    UpdateScrollBars();
    if (topRow_ != oldTop || leftPixel_ != oldLeft) InvalidateRect(hwnd_, nullptr, FALSE);
}

void RecordGrid::EnsureVisible(int row) {
    if (scrollBarsStale_) UpdateScrollBars();
    const int page = VisibleDataRows();
    if (row < topRow_)
        ScrollTo(row, leftPixel_);
    else if (row >= topRow_ + page)
        ScrollTo(row - page + 1, leftPixel_);
}

bool RecordGrid::HitTest(POINT client, int& row, int& column) const {
    const int headerHeight = fixedRows_ * rowHeight_;
    if (client.y < headerHeight || client.x < 0) return false;
    row = topRow_ + (client.y - headerHeight) / rowHeight_;
    if (row >= model_->RowCount()) return false;
    const int fixedWidth = ColumnLeft(fixedColumns_);
    if (client.x < fixedWidth) return false;
    const int x = client.x + leftPixel_;
    for (int c = fixedColumns_; c < static_cast<int>(widths_.size()); ++c) {
        if (x >= ColumnLeft(c) && x < ColumnLeft(c + 1)) {
            column = c;
            return true;
        }
    }
    return false;
}

void RecordGrid::SetCurrentCell(int row, int column) {
    if (row < fixedRows_ || row >= model_->RowCount() || column < fixedColumns_ ||
        column >= static_cast<int>(widths_.size()))
        return;
    if (row == currentRow_ && column == currentColumn_) return;
    currentRow_ = row;
    currentColumn_ = column;
    EnsureVisible(row);
    InvalidateRect(hwnd_, nullptr, FALSE);
    NMHDR header = {};
    header.code = kGridCurrentCellChanged;
    Notify(header);
}

void RecordGrid::Notify(NMHDR& header) const {
    header.hwndFrom = hwnd_;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
    SendMessageA(GetParent(hwnd_), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void RecordGrid::OnVScroll(int code) {
    if (scrollBarsStale_) UpdateScrollBars();
    const int page = VisibleDataRows();
    SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd_, SB_VERT, &info);
    int top = topRow_;
    switch (code) {
    case SB_LINEUP:
        top -= 1;
        break;
    case SB_LINEDOWN:
        top += 1;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_TOP:
        top = fixedRows_;
        break;
    case SB_BOTTOM:
        top = model_->RowCount();
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        top = fixedRows_ + info.nTrackPos;
        break;
    default:
        return;
    }
    ScrollTo(top, leftPixel_);
}

void RecordGrid::OnHScroll(int code) {
    RECT client;
    GetClientRect(hwnd_, &client);
    SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd_, SB_HORZ, &info);
    int left = leftPixel_;
    switch (code) {
    case SB_LINELEFT:
        left -= 20;
        break;
    case SB_LINERIGHT:
        left += 20;
        break;
    case SB_PAGELEFT:
        left -= client.right;
        break;
    case SB_PAGERIGHT:
        left += client.right;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        left = info.nTrackPos;
        break;
    default:
        return;
    }
    ScrollTo(topRow_, left);
}

void RecordGrid::OnWheel(int distance) {
    // Smooth wheels and touchpads send a notch in several smaller messages: their distance adds
    // up, a notch scrolling the lines the system's setting says (a page for its page setting),
    // and a turn the other way starts afresh.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == 0) return;
    if ((distance > 0) != (wheelRest_ > 0)) wheelRest_ = 0;
    wheelRest_ += distance;
    const int perNotch = lines == WHEEL_PAGESCROLL ? std::max(VisibleDataRows(), 1) : static_cast<int>(lines);
    const int rows = wheelRest_ * perNotch / WHEEL_DELTA;
    if (rows == 0) return;
    wheelRest_ -= rows * WHEEL_DELTA / perNotch;
    ScrollTo(topRow_ - rows, leftPixel_);
}

void RecordGrid::OnKeyDown(WPARAM key) {
    if ((key == 'C' || key == VK_INSERT) && GetKeyState(VK_CONTROL) < 0) {
        NMHDR header = {};
        header.code = kGridCopyPressed;
        Notify(header);
        return;
    }
    const int page = VisibleDataRows();
    const int rows = model_->RowCount();
    const int columns = static_cast<int>(widths_.size());
    if (rows <= fixedRows_ || columns <= fixedColumns_) return;
    int row = currentRow_ < fixedRows_ ? fixedRows_ : currentRow_;
    int column = currentColumn_ < fixedColumns_ ? fixedColumns_ : currentColumn_;
    switch (key) {
    case VK_UP:
        row -= 1;
        break;
    case VK_DOWN:
        row += 1;
        break;
    case VK_PRIOR:
        row -= page;
        break;
    case VK_NEXT:
        row += page;
        break;
    case VK_HOME:
        row = fixedRows_;
        break;
    case VK_END:
        row = rows - 1;
        break;
    case VK_LEFT:
        column -= 1;
        break;
    case VK_RIGHT:
        column += 1;
        break;
    default:
        return;
    }
    SetCurrentCell(std::clamp(row, fixedRows_, rows - 1), std::clamp(column, fixedColumns_, columns - 1));
}

void RecordGrid::OnPaint() {
    invalidated_ = false;
    if (scrollBarsStale_) UpdateScrollBars();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Drawn straight into the window: at a display scale above 100 % Windows' GDI scaling draws
    // text sharp only where it is drawn to the window itself, not into a bitmap the program then
    // copies. Only the rows the update needs are drawn, so a write from a run repaints one row.
    HGDIOBJ oldFont = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));

    HBRUSH background = CreateSolidBrush(backgroundColor_);
    FillRect(dc, &paint.rcPaint, background);
    HPEN gridPen = CreatePen(PS_SOLID, 1, gridLineColor_);
    HGDIOBJ oldPen = SelectObject(dc, gridPen);
    SetBkMode(dc, TRANSPARENT);

    const int rows = model_->RowCount();
    const int columns = static_cast<int>(widths_.size());
    const int fixedWidth = ColumnLeft(fixedColumns_);
    std::vector<GridModel::CellView> cells;

    auto paintRow = [&](int row, int y) {
        model_->ReadRow(row, cells);
        const bool fixedRow = row < fixedRows_;
        for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c) {
            const bool fixedColumn = c < fixedColumns_;
            int x = ColumnLeft(c) - (fixedColumn ? 0 : leftPixel_);
            RECT cell = {x, y, x + widths_[c], y + rowHeight_};
            if (cell.right <= (fixedColumn ? 0 : fixedWidth) || cell.left >= client.right) continue;
            HRGN clip = nullptr;
            if (!fixedColumn) {
                clip = CreateRectRgn(fixedWidth, 0, client.right, client.bottom);
                SelectClipRgn(dc, clip);
            }
            if (fixedRow || fixedColumn) {
                FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            } else if (row == currentRow_ && c == currentColumn_) {
                FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
            } else if (row == currentRow_) {
                HBRUSH rowBrush = CreateSolidBrush(RGB(232, 240, 254));
                FillRect(dc, &cell, rowBrush);
                DeleteObject(rowBrush);
            }
            MoveToEx(dc, cell.right - 1, cell.top, nullptr);
            LineTo(dc, cell.right - 1, cell.bottom - 1);
            LineTo(dc, cell.left - 1, cell.bottom - 1);
            const GridModel::CellView& view = cells[c];
            if (!view.text.empty()) {
                RECT text = cell;
                InflateRect(&text, -3, 0);
                const bool focused = row == currentRow_ && c == currentColumn_ && !fixedRow && !fixedColumn;
                ::SetTextColor(dc, focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : view.color);
                UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
                format |= view.align == CellAlign::Center  ? DT_CENTER
                          : view.align == CellAlign::Right ? DT_RIGHT
                                                           : DT_LEFT;
                DrawTextA(dc, view.text.data(), static_cast<int>(view.text.size()), &text, format);
            }
            if (clip) {
                SelectClipRgn(dc, nullptr);
                DeleteObject(clip);
            }
        }
    };

    // Rows outside the update rectangle are not drawn: the window clips drawing to it anyway.
    auto needed = [&](int y) { return y < paint.rcPaint.bottom && y + rowHeight_ > paint.rcPaint.top; };
    for (int r = 0; r < fixedRows_ && r < rows; ++r)
        if (needed(r * rowHeight_)) paintRow(r, r * rowHeight_);
    const int headerHeight = fixedRows_ * rowHeight_;
    const int visible = (client.bottom - headerHeight) / rowHeight_ + 1;
    for (int i = 0; i < visible && topRow_ + i < rows; ++i)
        if (needed(headerHeight + i * rowHeight_)) paintRow(topRow_ + i, headerHeight + i * rowHeight_);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(gridPen);
    DeleteObject(background);
    EndPaint(hwnd_, &paint);
}

LRESULT RecordGrid::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        UpdateScrollBars();
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd_);
        const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int row, column;
        if (HitTest(at, row, column)) {
            SetCurrentCell(row, column);
        } else if ((column = HeaderColumnAt(at)) >= 0) {
            GridColumnNotification notification = {};
            notification.header.code = kGridHeaderClicked;
            notification.column = column;
            Notify(notification.header);
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        int row, column;
        if (!HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, row, column)) return 0;
        SetCurrentCell(row, column);
        NMHDR header = {};
        header.code = kGridRowDoubleClicked;
        Notify(header);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd_, &screen);
        GridButtonNotification notification = {};
        notification.header.code = kGridRightButtonPressed;
        notification.screenPoint = screen;
        Notify(notification.header);
        return 0;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case kRepaintMessage:
        InterlockedExchange(&repainter_->posted, 0);
        InvalidateMarkedRows();
        return 0;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK RecordGrid::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordGrid* grid = reinterpret_cast<RecordGrid*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        grid = new RecordGrid(hwnd);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(grid));
    }
    if (grid == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // A writer holding the model beyond the window posts to a window that is gone, harmlessly.
        grid->repainter_->view = nullptr;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete grid;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return grid->HandleMessage(message, wParam, lParam);
}

void RegisterRecordGridClass(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &RecordGrid::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kRecordGridClass;
    RegisterClassA(&wc);
}
