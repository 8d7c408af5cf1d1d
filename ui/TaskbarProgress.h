#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

// The program's taskbar button as a progress bar (ITaskbarList3), through one seam so tests can
// see what a run showed there. Window thread only; the thread has COM (OLE) initialised. Where
// there is no taskbar (an older shell, Wine), the calls do nothing.

enum class TaskbarState { Cleared, Normal, Paused };

struct TaskbarCall {
    HWND window;
    TaskbarState state;
    uint64_t done;  // of total; both 0 when cleared
    uint64_t total;
};

// The share done of a run under way.
void ShowTaskbarProgress(HWND window, uint64_t done, uint64_t total);
// A run that was stopped: its share, shown as paused.
void ShowTaskbarPaused(HWND window, uint64_t done, uint64_t total);
// A run that ended: the button as it was before.
void ClearTaskbarProgress(HWND window);

// Receives every call instead of the taskbar until called again with an empty function.
void SetTaskbarSeamForTests(std::function<void(const TaskbarCall&)> seam);
