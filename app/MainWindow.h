#pragma once
#include "app/LayoutTable.h"
#include "crop/CropPage.h"
#include "ui/PageHost.h"
#include "verify/VerifyPage.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <unordered_map>

// The program's one top-level window: the tab control, every control of the layout, the font,
// the two pages, and the deferred close; the host both pages are given. Each WM_COMMAND and
// WM_NOTIFY goes to the pages, which own their state and handlers. Window thread only.
//
// Closing: a WM_CLOSE that arrives while any handler is on the stack (dispatched inside its
// waits or loops) only marks the window as closing; the close is made once the outermost handler
// has returned, and no new handler starts meanwhile. So a handler never has its window, controls
// or page freed under it, whatever it dispatches.
class MainWindow final : public PageHost {
public:
    static constexpr const char* kClassName = "QuillmereMainWindow";
    static constexpr const char* kCaption = "Quillmere";

    // Creates the window with every control and both pages, runs InitMainWindow and shows it. The
    // object lives until the window is destroyed. nullptr when the window cannot be made.
    static MainWindow* Create(HINSTANCE instance, int showCommand = SW_SHOWNORMAL);
    // The window made by Create, or nullptr.
    static MainWindow* Current();

    HWND Handle() const { return hwnd_; }
    VerifyPage& Verify() const { return *verifyPage_; }
    CropPage& Crop() const { return *cropPage_; }

    HWND Window() const override { return hwnd_; }
    HWND Control(ControlId id) const override;
    void SelectPage(TabPage page) override;
    RunOwner& Runs() override;
    bool Closing() const override { return closeRequested_ || destroying_; }

private:
    explicit MainWindow(HINSTANCE instance) : instance_(instance) {}
    ~MainWindow();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    HWND CreateControl(const LayoutRow& row);
    void CreatePages();
    void InitMainWindow();
    void OnCommand(int id, int code);
    LRESULT OnNotify(const NMHDR& header);
    void OnClose();
    void OnDestroy();
    // Runs a page's handler with the close deferred while it is on the stack.
    LRESULT RunHandler(const std::function<LRESULT()>& handler);

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    std::unordered_map<ControlId, HWND> controls_;
    HFONT font_ = nullptr;
    // Made after the controls, destroyed with the window object; they free no window.
    std::unique_ptr<CropPage> cropPage_;
    std::unique_ptr<VerifyPage> verifyPage_;
    int handlersOnStack_ = 0;
    bool closeRequested_ = false;
    bool destroying_ = false;
};
