#include "app/MainWindow.h"

#include "app/ControlKinds.h"
#include "common/ProgramFolder.h"
#include "concurrency/MessageWaits.h"
#include "concurrency/ProcessObjects.h"
#include "crop/view/CropView.h"
#include "ui/Controls.h"
#include "ui/FileDropTarget.h"
#include "ui/ModalScope.h"
#include "verify/RecordGrid.h"

#include <commctrl.h>

#include <string>

namespace {
MainWindow* g_current = nullptr;

void RegisterClassesOnce(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX common = {sizeof(common), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    RegisterControlClasses(instance);
    RegisterRecordGridClass(instance);
    RegisterCropViewClass(instance);
}

// A row that reaches above its container's top edge would be cut by it: it is made in the
// container's parent instead, at the same place on screen, and drawn whole.
const LayoutRow* Outgrown(const LayoutRow& row) {
    if (row.y >= 0 || row.parent == kMainWindowId) return nullptr;
    return FindLayoutRow(row.parent);
}

// An owner-drawn button reports the second of two quick clicks as a double click instead of a
// click (the button class takes double clicks); the user pressed it twice, and it counts twice.
int CommandCode(int code, HWND control) {
    if (code != BN_DOUBLECLICKED || control == nullptr) return code;
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    return (style & BS_TYPEMASK) == BS_OWNERDRAW ? BN_CLICKED : code;
}

bool PreTranslateForMainWindow(MSG* message) {
    // Tab and arrow keys move between controls as in a dialog.
    return g_current != nullptr && IsDialogMessageA(g_current->Handle(), message);
}
}  // namespace

MainWindow* MainWindow::Current() { return g_current; }

MainWindow::~MainWindow() {
    if (font_) DeleteObject(font_);
}

MainWindow* MainWindow::Create(HINSTANCE instance, int showCommand) {
    RegisterClassesOnce(instance);
    static bool classMade = false;
    if (!classMade) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
        wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0));
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        classMade = RegisterClassExA(&wc) != 0;
    }
    MainWindow* window = new MainWindow(instance);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    HWND hwnd = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, kCaption, style, 50, 50, 973, 593, nullptr, nullptr,
                                instance, window);
    if (hwnd == nullptr) {
        delete window;
        return nullptr;
    }
    g_current = window;
    SetMessagePreTranslator(&PreTranslateForMainWindow);
    TheRunOwner().SetEndListener([window] { window->CloseIfDue(); });
    SetModalsClosedListener([window] { window->CloseIfDue(); });
    window->CreateControls();
    window->CreatePages();
    window->InitMainWindow();
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    return window;
}

HWND MainWindow::Control(ControlId id) const {
    if (id == kMainWindowId) return hwnd_;
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindow* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (g_current == self) {
            g_current = nullptr;
            SetMessagePreTranslator(nullptr);
            TheRunOwner().SetEndListener(nullptr);
            SetModalsClosedListener(nullptr);
        }
        delete self;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

RunOwner& MainWindow::Runs() { return TheRunOwner(); }

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), CommandCode(HIWORD(wParam), reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case kFilesDroppedMessage: {
        const std::unique_ptr<FilesDroppedNotification> dropped(reinterpret_cast<FilesDroppedNotification*>(lParam));
        return dropped ? OnNotify(dropped->header) : 0;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType == ODT_BUTTON) {
            DrawOwnerDrawButton(item);
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        OnDestroy();
        return 0;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

HWND MainWindow::CreateControl(const LayoutRow& row) {
    const ControlKindRow& kind = KindRow(row.kind);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
    // The first radio button of the group starts it.
    if (row.id == 单选框_宽度) style |= WS_GROUP;
    ControlId parent = row.parent;
    int x = row.x, y = row.y;
    if (const LayoutRow* container = Outgrown(row)) {
        parent = container->parent;
        x += container->x;
        y += container->y;
    }
    // The sprite template only carries settings; a page's controls appear with their page.
    const bool visible = row.kind != ControlKind::SpriteTemplate &&
                         (row.page == TabPage::None || row.page == TabPage::Verify || parent != 选择夹1);
    if (visible) style |= WS_VISIBLE;

    HWND control =
        CreateWindowExA(kind.exStyle, kind.className, row.text, style, x, y, row.width, row.height, Control(parent),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance_, nullptr);
    if (control == nullptr) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (row.kind == ControlKind::NumericEdit) MakeNumericInput(control);
    if (kind.forwardsNotifications) ForwardChildNotifications(control);
    return control;
}

void MainWindow::CreateControls() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = -12;
    font_ = CreateFontIndirectA(&metrics.lfMessageFont);

    for (size_t i = 0; i < LayoutRowCount(); ++i) {
        const LayoutRow& row = LayoutRows()[i];
        controls_[row.id] = CreateControl(row);
    }

    HWND tabs = Control(选择夹1);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("校验图片");
    SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = const_cast<char*>("裁剪图片");
    SendMessageA(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));

    // Later rows of the layout lie above earlier ones; the page backgrounds lie below all.
    for (size_t i = 0; i < LayoutRowCount(); ++i) {
        SetWindowPos(Control(LayoutRows()[i].id), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (ControlId background : {ControlId{图片框_背景1}, ControlId{图片框_背景2}}) {
        SetWindowPos(Control(background), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void MainWindow::CreatePages() {
    cropPage_ = std::make_unique<CropPage>(*this);
    CropPage* crop = cropPage_.get();
    SourceListHandOver cropList;
    cropList.deleteAllRows = [crop] { crop->DeleteAllRows(); };
    cropList.appendRow = [crop](const std::string& path, const std::string& name, const std::string& resolution) {
        crop->AppendSourceRow(path, name, resolution);
    };
    verifyPage_ = std::make_unique<VerifyPage>(*this, std::move(cropList));
}

void MainWindow::InitMainWindow() {
    SendMessageA(Control(选择框_现在分辨率), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Control(单选框_宽度), BM_SETCHECK, BST_CHECKED, 0);
    SetWindowTextA(Control(编辑框_路径), ProgramFolder().c_str());
    verifyPage_->ResetRecordGrid();
    cropPage_->SetUpCropView();
}

void MainWindow::SelectPage(TabPage page) {
    HWND tabs = Control(选择夹1);
    const int index = page == TabPage::Crop ? 1 : 0;
    if (SendMessageA(tabs, TCM_GETCURSEL, 0, 0) != index) SendMessageA(tabs, TCM_SETCURSEL, index, 0);
    // Hide first, then show, so the outgoing page never paints over the incoming one.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < LayoutRowCount(); ++i) {
            const LayoutRow& row = LayoutRows()[i];
            const LayoutRow* container = Outgrown(row);
            if ((container ? container->parent : row.parent) != 选择夹1 || row.page == TabPage::None) continue;
            const bool show = row.page == page;
            if (show == (pass == 1)) ShowWindow(Control(row.id), show ? SW_SHOWNA : SW_HIDE);
        }
    }
}

void MainWindow::OnCommand(int id, int code) {
    // Menu commands arrive with code 0, as BN_CLICKED is.
    if (code != EN_CHANGE && code != BN_CLICKED && code != CBN_SELCHANGE) return;
    // Esc anywhere in the window (the dialog keys make it IDCANCEL) stops the run under way; the
    // run sees it at its next pass.
    if (id == IDCANCEL) {
        Runs().RequestStop();
        return;
    }
    // The window is going as soon as the run or the box it waits for has ended.
    if (closeRequested_) return;
    if (!verifyPage_->OnCommand(id, code)) cropPage_->OnCommand(id, code);
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == Control(选择夹1) && header.code == TCN_SELCHANGE) {
        const LRESULT index = SendMessageA(header.hwndFrom, TCM_GETCURSEL, 0, 0);
        SelectPage(index == 1 ? TabPage::Crop : TabPage::Verify);
        return 0;
    }
    if (const std::optional<LRESULT> result = verifyPage_->OnNotify(header)) return *result;
    return cropPage_->OnNotify(header).value_or(0);
}

bool MainWindow::Busy() const { return verifyPage_->Busy() || cropPage_->Busy(); }

void MainWindow::OnClose() {
    if (Runs().Busy() || ModalUiOpen()) {
        closeRequested_ = true;
        Runs().RequestStop();
        return;
    }
    DestroyWindow(hwnd_);
}

void MainWindow::CloseIfDue() {
    if (closeRequested_ && !Runs().Busy() && !ModalUiOpen()) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::OnDestroy() {
    if (verifyPage_) verifyPage_->OnWindowDestroyed();
    if (cropPage_) cropPage_->OnWindowDestroyed();
    PostQuitMessage(0);
}
