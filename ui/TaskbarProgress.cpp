#include "ui/TaskbarProgress.h"

#include <shobjidl.h>

namespace {
std::function<void(const TaskbarCall&)>& Seam() {
    static std::function<void(const TaskbarCall&)> seam;
    return seam;
}

// Made for each call: a run shows its progress a few times a second, and an object kept would
// have to be released before COM is uninitialised at the program's end.
void Apply(const TaskbarCall& call) {
    if (Seam()) {
        Seam()(call);
        return;
    }
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))) ||
        taskbar == nullptr)
        return;
    if (SUCCEEDED(taskbar->HrInit())) {
        switch (call.state) {
        case TaskbarState::Cleared:
            taskbar->SetProgressState(call.window, TBPF_NOPROGRESS);
            break;
        case TaskbarState::Normal:
        case TaskbarState::Paused:
            // The value first: it would turn a paused bar back to normal.
            taskbar->SetProgressValue(call.window, call.done, call.total);
            taskbar->SetProgressState(call.window, call.state == TaskbarState::Paused ? TBPF_PAUSED : TBPF_NORMAL);
            break;
        }
    }
    taskbar->Release();
}
}  // namespace

void ShowTaskbarProgress(HWND window, uint64_t done, uint64_t total) {
    Apply({window, TaskbarState::Normal, done, total});
}

void ShowTaskbarPaused(HWND window, uint64_t done, uint64_t total) {
    Apply({window, TaskbarState::Paused, done, total});
}

void ClearTaskbarProgress(HWND window) { Apply({window, TaskbarState::Cleared, 0, 0}); }

void SetTaskbarSeamForTests(std::function<void(const TaskbarCall&)> seam) { Seam() = std::move(seam); }
