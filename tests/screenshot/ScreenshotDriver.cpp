// Drives the real program through its real controls and saves what the screen shows of its window:
// both pages at start, the verification page after a run over a folder of sample pictures, and the
// crop page with one of them in the crop view, the dialog of a site's rules, the folder the
// repair of the failed pictures wrote, and the crop page after a portrait was placed by its face
// and the list cropped by faces. Used by
// scripts/screenshot.sh, not by ctest.
//
//   screenshot_driver <output folder> <folder of sample pictures>
// writes verify.bmp, crop.bmp, verify-run.bmp, crop-picture.bmp, rules-dialog.bmp,
// verify-repaired.bmp and crop-batch.bmp into the output folder.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "concurrency/MessageWaits.h"
#include "crop/SourceList.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "verify/RecordGrid.h"
#include "verify/RulesDialog.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Settle(int ms = 400) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(ms)) {
        PumpMessages();
        Sleep(10);
    }
}

// What a click started (a run, the measuring of listed files) followed to its end, then settled.
void SettleAfterWork() {
    const DWORD start = GetTickCount();
    while (MainWindow::Current() != nullptr && MainWindow::Current()->Busy() && GetTickCount() - start < 120000) {
        PumpMessages();
        Sleep(10);
    }
    Settle();
}

void ClickScreen(POINT at) {
    SetCursorPos(at.x, at.y);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
    Settle(200);
}

void ClickClient(HWND control, int x, int y) {
    POINT at = {x, y};
    ClientToScreen(control, &at);
    ClickScreen(at);
}

// The second tab, where its own rectangle says it is.
void ClickTab(HWND tabs, int index) {
    RECT item = {};
    SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    ClickClient(tabs, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

// The window as the screen shows it, as a 24-bit BMP file.
bool SaveWindow(HWND window, const std::string& path) {
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + rowBytes * static_cast<DWORD>(height);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(&header, sizeof header, 1, file) == 1 &&
                   std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
                   std::fwrite(bits, rowBytes * static_cast<size_t>(height), 1, file) == 1;
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

// Shows the rules dialog as a user opens it, with the identity card's preset chosen and its KB
// window widened, saves the window with the dialog over it, and closes the dialog with OK. The
// dialog runs its own modal loop, so the work is done from a timer inside it.
bool ShootRulesDialog(MainWindow& window, const std::string& path) {
    static std::string target;
    static bool saved;
    target = path;
    saved = false;
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND dialog = FindWindowW(L"#32770", L"验证规格");
        if (dialog == nullptr) return;
        KillTimer(nullptr, id);
        const HWND list = GetDlgItem(dialog, kPresetList);
        SendMessageA(list, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("二代身份证"));
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SetDlgItemTextA(dialog, kMaxKb, "40");
        RedrawWindow(GetWindow(dialog, GW_OWNER), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GdiFlush();
        Sleep(300);
        saved = SaveWindow(GetWindow(dialog, GW_OWNER), target);
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    SendMessageA(window.Control(按钮_验证规格), BM_CLICK, 0, 0);
    Settle();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshot_driver <output folder> <sample folder>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "\\";
    const std::string samples = argv[2];
    CreateGlobals();
    OleInitialize(nullptr);
    SetFolderBrowserAnswer([&](const std::string&) { return samples; });
    SetMessageBoxAnswer([](const std::string&, const std::string&, UINT) { return IDOK; });
    MainWindow* window = MainWindow::Create(GetModuleHandleA(nullptr));
    if (window == nullptr) return 3;
    const HWND hwnd = window->Handle();
    SetForegroundWindow(hwnd);
    Settle(800);

    bool saved = SaveWindow(hwnd, out + "verify.bmp");

    ClickTab(window->Control(选择夹1), 1);
    saved = SaveWindow(hwnd, out + "crop.bmp") && saved;

    ClickTab(window->Control(选择夹1), 0);
    SendMessageA(window->Control(按钮_选择), BM_CLICK, 0, 0);
    SendMessageA(window->Control(按钮_验证图片), BM_CLICK, 0, 0);
    SettleAfterWork();
    RecordGrid* grid = RecordGrid::FromWindow(window->Control(高级表格1));
    if (grid != nullptr && grid->RowCount() > 1) {
        // The first data row, clicked as a user would, for the preview.
        ClickClient(grid->Handle(), 40 + 300 + 45, grid->RowHeight() + grid->RowHeight() / 2);
    }
    Settle();
    saved = SaveWindow(hwnd, out + "verify-run.bmp") && saved;
    saved = ShootRulesDialog(*window, out + "rules-dialog.bmp") && saved;

    // The same folder verified against those rules, its failures repaired into a folder of their
    // own through the grid's menu, and that folder verified again, as the repair leaves the page.
    SendMessageA(window->Control(按钮_清除验证), BM_CLICK, 0, 0);
    SettleAfterWork();
    SendMessageA(window->Control(按钮_验证图片), BM_CLICK, 0, 0);
    SettleAfterWork();
    const std::string repaired = "C:\\修复后的照片";
    CreateDirectoryA(repaired.c_str(), nullptr);
    SetFolderBrowserAnswer([&](const std::string&) { return repaired; });
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(菜单_修复不合格照片, 0), 0);
    SettleAfterWork();
    SetFolderBrowserAnswer([&](const std::string&) { return samples; });
    if (grid != nullptr && grid->RowCount() > 1) {
        ClickClient(grid->Handle(), 40 + 300 + 45, grid->RowHeight() + grid->RowHeight() / 2);
    }
    Settle();
    saved = SaveWindow(hwnd, out + "verify-repaired.bmp") && saved;

    ClickTab(window->Control(选择夹1), 1);
    SendMessageA(window->Control(按钮_选择图片路径), BM_CLICK, 0, 0);
    SettleAfterWork();
    HWND list = window->Control(超级列表框1);
    const auto clickRow = [&](const char* name) {
        const int at = std::max(window->Crop().Rows().FindRowByCell(name, SourceImageRow::名称), 0);
        RECT row = {};
        row.left = LVIR_BOUNDS;
        if (SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row))) {
            ClickClient(list, row.left + 60, (row.top + row.bottom) / 2);
        }
        Settle();
    };
    // The picture, as an ID photo to crop would be.
    clickRow("证件照.jpg");
    saved = SaveWindow(hwnd, out + "crop-picture.bmp") && saved;

    // A portrait placed by its face ("自动"), then every row cropped by its face ("批量裁剪") into
    // a folder of its own: the list says what came of each.
    SetWindowTextA(window->Control(编辑框_裁剪图片存放路径), "C:\\裁剪后的照片");
    CreateDirectoryA("C:\\裁剪后的照片", nullptr);
    clickRow("人像1.jpg");
    SendMessageA(window->Control(超级按钮_自动), BM_CLICK, 0, 0);
    Settle(1500);
    SendMessageA(window->Control(按钮_批量裁剪), BM_CLICK, 0, 0);
    SettleAfterWork();
    saved = SaveWindow(hwnd, out + "crop-batch.bmp") && saved;

    DestroyWindow(hwnd);
    ReleaseGlobals();
    OleUninitialize();
    return saved ? 0 : 1;
}
