#pragma once
// One picture of a batch resize, run on a pool worker.
//
// Threads: ResizeTask touches only what outlives the window: the process-wide pool, the piece
// threads and the file budget, and its run's shared record (the settings board, the run's output
// names, the report queue), which every task holds a share of. It never touches a control or a
// window handle and never waits for the window thread: what it has to show goes into the record's
// report queue, keyed by the row's id, and the window thread takes it from there.
//
// Reading the file, measuring, decoding, resampling and encoding run in one piece on the piece
// threads, the file's bytes held within the file budget by that piece alone (the task holds no
// share while it waits for a piece thread). The write goes to a file no other row of the run
// writes (ResizeOutputNames.h), outside any lock shared with other tasks, so a file held open
// elsewhere holds up only its own task.
#include "concurrency/ReportQueue.h"
#include "crop/SourceRows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResizeOutputNames;
class ResizeSettingsBoard;

// What a task has to show, for the window thread.
struct ResizeReport {
    SourceRowId row = 0;   // the row the task was given
    std::string cutLine;   // " 裁剪：" with its time stamp, or empty when nothing was resampled
    bool written = false;  // the output file is in place: "修改成功", otherwise "修改失败"
    std::string lastLine;  // " 保存图片：" or " 修改失败：" with its time stamp
};

// What the run's tasks share; each holds a share of it, so it outlives the window for them.
struct ResizeRunShared : ReportQueue<ResizeReport> {
    std::shared_ptr<const ResizeSettingsBoard> settings;
    std::shared_ptr<ResizeOutputNames> outputs;  // the files the run's rows write
};

// One row on its way to its task. The dispatcher makes it; once the pool has accepted the task,
// the task owns it and releases it before anything else.
struct ResizeTaskArgs {
    SourceRowId row = 0;
    std::string path;  // the row's 图片路径
    std::string name;  // the row's 名称
    std::shared_ptr<ResizeRunShared> run;
};

// arg1: the row's index when it was handed out; arg2: its ResizeTaskArgs.
void ResizeTask(int32_t row, intptr_t args);

// folder + "\" + name + ".jpg": the name keeps its own extension. A run's rows may take a
// numbered name instead (ResizeOutputNames.h).
std::string ResizeOutputPath(const std::string& folder, const std::string& name);
