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
// the two pages, and the close; the host both pages are given. Each WM_COMMAND and WM_NOTIFY goes
// to the pages, which own their state and handlers. Window thread only.
//
// Closing: a close while a run is under way asks the run to stop, and the window goes once the
// run has ended (its last task reported, so no task is left using what the window frees); a close
// while a handler's message box, dialog or menu is open (its modal loop dispatches the close)
// waits for it to close, so the handler returns into a window that is still there. Meanwhile the
// window takes no new command.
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
    // Whether a close was asked for and waits for a run or a modal box to end.
    bool ClosePending() const override { return closeRequested_; }
    // Whether anything the user started still goes on: a run, or the crop page's measuring or
    // deletion (tests wait for this to end).
    bool Busy() const;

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
    // Posts the close again once what it waited for has ended.
    void CloseIfDue();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    std::unordered_map<ControlId, HWND> controls_;
    HFONT font_ = nullptr;
    // Made after the controls, destroyed with the window object; they free no window.
    std::unique_ptr<CropPage> cropPage_;
    std::unique_ptr<VerifyPage> verifyPage_;
    bool closeRequested_ = false;
};
