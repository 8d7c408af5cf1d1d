#pragma once
// The group "批量修改分辨率" as it stands, for resize tasks to read when they start.
//
// Threads: the window thread publishes (at a run's start and on every change of the group's
// controls); any thread reads. A lock private to the board keeps each read whole; nobody waits for
// anything while holding it. The page owns the board and every run's tasks hold a share of it, so
// a task cut short by the window's close still reads live memory.
#include "crop/OutputFormat.h"
#include "crop/resize/ResizeTarget.h"

#include <windows.h>

#include <string>

struct ResizeSnapshot {
    ResizeSettings settings;
    std::string outputFolder;  // 编辑框_修改存储路径
    OutputFormat output;       // the page's output choice
};

class ResizeSettingsBoard {
public:
    void Publish(const ResizeSnapshot& snapshot);
    ResizeSnapshot Current() const;

private:
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    ResizeSnapshot snapshot_;
};
