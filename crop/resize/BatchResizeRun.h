#pragma once
// The batch resize's run: every pending row of 超级列表框1 handed to ResizeTask on the process's
// pool, its reports shown, its end logged. The page checks the output folder and claims the run
// first (crop/CropPage.h, StartBatchResize).
//
// Threads: window thread only. It dispatches messages while it waits, so other handlers run
// inside it, and so do the tasks' reports (ResizeReports.h); it never takes CriticalLock.
#include <windows.h>

#include <memory>

class PageHost;
class ResizeSettingsBoard;

struct BatchResizeControls {
    HWND list = nullptr;         // 超级列表框1
    HWND log = nullptr;          // 列表框_日志
    HWND button = nullptr;       // 按钮_批量修改分辨率, reading "停止" during the run
    HWND threadsEdit = nullptr;  // 编辑框_修改分辨率线程
};

// Runs the pending rows with the settings the board holds as each task starts. Returns once every
// task has ended, or at once when the window is closing; a pool stopped from elsewhere ends the
// run without its last line but with the button back. A stop asked for through the host's run
// owner hands out no further row: the rows out are finished, the rest stay pending, and the log
// ends with " 任务已停止".
void RunBatchResize(PageHost& host, const BatchResizeControls& controls,
                    const std::shared_ptr<const ResizeSettingsBoard>& settings);
