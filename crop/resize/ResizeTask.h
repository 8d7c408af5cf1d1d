#pragma once
// One picture of a batch resize, run on a pool worker.
//
// Threads: ResizeTask touches only what outlives the window: the process-wide pool, lock and
// helper, and its ResizeRunLink: window handles the window thread took when the run began and a
// share of the page's settings board (ResizeSettingsBoard.h). It never waits for
// the window thread: what it has to show goes there as a posted report (ResizeReports.h), and a
// post to a window that is gone fails harmlessly.
//
// Reading the file, measuring, decoding and resampling run outside CriticalLock in one piece on the
// piece threads, the bytes held within the file budget by that piece alone (the task holds no
// share while it waits for a piece thread). The lock is held around the write and the report, so
// writes of the same output file and the reports that follow them come in one order.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

class ResizeOutputNames;
class ResizeSettingsBoard;

struct ResizeRunLink {
    HWND reports = nullptr;  // the run's ResizeReportWindow
    HWND list = nullptr;     // 超级列表框1, for the report to mark
    HWND log = nullptr;      // 列表框_日志, for the report's lines
    std::shared_ptr<const ResizeSettingsBoard> settings;
    std::shared_ptr<ResizeOutputNames> outputs;  // the files the run's rows write
};

// One row on its way to its task. The dispatcher makes it; once the pool has accepted the task,
// the task owns it and releases it before anything else.
struct ResizeTaskArgs {
    std::string path;  // the row's 图片路径
    std::string name;  // the row's 名称
    std::shared_ptr<const ResizeRunLink> run;
};

// arg1: the row the task was given; arg2: its ResizeTaskArgs.
void ResizeTask(int32_t row, intptr_t args);

// folder + "\" + name + ".jpg": the name keeps its own extension. A run's rows may take a
// numbered name instead (ResizeOutputNames.h).
std::string ResizeOutputPath(const std::string& folder, const std::string& name);
