// What each row costs the window thread on the crop page, for a list of 1,000 and of 20,000
// small files: the folder scan ("选择图片路径") with the list's second row deleted while the files
// are measured, and a batch resize ("修改分辨率") of every row. The cost is the window thread's own
// processor time from the press to the end of what it started (GetThreadTimes), divided by the
// rows: the work of the pieces and workers is not in it, and neither is waiting.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "crop/SourceRows.h"
#include "ui/DialogSeam.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TempFolderNamed(const std::string& name) {
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof base, base);
    const std::string folder = std::string(base) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A 4 x 4 grey BMP.
std::string SmallBmp() {
    std::string bmp(54 + 4 * 4 * 3, '\x80');
    auto put32 = [&bmp](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[27] = 0;
    bmp[28] = 24;
    bmp[29] = 0;
    for (size_t at = 30; at < 54; ++at) bmp[at] = 0;
    return bmp;
}

std::string MakeFolder(int files) {
    const std::string folder = TempFolderNamed("quillmere-rows-bench-" + std::to_string(files));
    const std::string bytes = SmallBmp();
    for (int i = 0; i < files; ++i) {
        const std::string path = folder + "\\p" + std::to_string(i) + ".bmp";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;  // kept from an earlier run
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    return folder;
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void WaitWhileBusy(const MainWindow& window) {
    while (window.Busy()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

// The calling thread's processor time so far, in seconds.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

double NowSeconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Cost {
    double cpuPerRowUs = 0;
    double seconds = 0;
    int rows = 0;
};

Cost Scan(MainWindow& window, const std::string& folder) {
    SetFolderBrowserAnswer([folder](const std::string&) { return folder; });
    const double cpu = ThreadSeconds(), start = NowSeconds();
    SendMessageA(window.Control(按钮_选择图片路径), BM_CLICK, 0, 0);
    window.Crop().Rows().Delete(1);  // while the files are measured
    WaitWhileBusy(window);
    Cost cost;
    cost.rows = window.Crop().Rows().Count();
    cost.seconds = NowSeconds() - start;
    cost.cpuPerRowUs = (ThreadSeconds() - cpu) * 1e6 / cost.rows;
    return cost;
}

Cost Resize(MainWindow& window, const std::string& output) {
    SetWindowTextA(window.Control(编辑框_修改存储路径), output.c_str());
    SetWindowTextA(window.Control(编辑框_修改宽度), "8");
    SetWindowTextA(window.Control(编辑框_修改高度), "8");
    const double cpu = ThreadSeconds(), start = NowSeconds();
    SendMessageA(window.Control(按钮_批量修改分辨率), BM_CLICK, 0, 0);
    WaitWhileBusy(window);
    Cost cost;
    const SourceRows& rows = window.Crop().Rows();
    cost.rows = rows.Count() - rows.PendingCount();
    cost.seconds = NowSeconds() - start;
    cost.cpuPerRowUs = (ThreadSeconds() - cpu) * 1e6 / cost.rows;
    return cost;
}

}  // namespace

int main() {
    CreateGlobals();
    MainWindow* window = MainWindow::Create(GetModuleHandleA(nullptr));
    if (window == nullptr) return 1;
    window->SelectPage(TabPage::Crop);
    Cost scans[2], resizes[2];
    const int sizes[2] = {1000, 20000};
    for (int i = 0; i < 2; ++i) {
        const std::string folder = MakeFolder(sizes[i]);
        scans[i] = Scan(*window, folder);
        const std::string output = TempFolderNamed("quillmere-rows-bench-out-" + std::to_string(sizes[i]) + "-" +
                                                   std::to_string(GetTickCount()));
        resizes[i] = Resize(*window, output);
        std::printf("%d files: scan with row 2 deleted meanwhile %.2f s, %.1f us of the window thread per row; "
                    "resize of %d rows %.2f s, %.1f us of the window thread per row\n",
                    sizes[i], scans[i].seconds, scans[i].cpuPerRowUs, resizes[i].rows, resizes[i].seconds,
                    resizes[i].cpuPerRowUs);
    }
    std::printf("window thread's cost per row, 20,000 against 1,000: scan %.2f x, resize %.2f x (goal: 1.3 x at most)\n",
                scans[1].cpuPerRowUs / scans[0].cpuPerRowUs, resizes[1].cpuPerRowUs / resizes[0].cpuPerRowUs);
    DestroyWindow(window->Handle());
    Pump();
    ReleaseGlobals();
    return 0;
}
