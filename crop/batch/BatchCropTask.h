#pragma once
// One row of a batch crop, run on a pool worker.
//
// Threads: BatchCropTask touches only what outlives the window: the process-wide pool, the piece
// threads, the file budget, the shared face finder, and its run's shared record (the settings
// taken at the run's start, the run's output names, the report queue), which every task holds a
// share of. It never touches a control or a window handle and never waits for the window thread:
// its outcome goes into the record's report queue, keyed by the row's id.
//
// The read, the decode, the search, the drawing and the encoding run in one piece on the piece
// threads (so no more photos are held at once than there are processors, whatever the run's
// worker count), the file's bytes within the file budget held by that piece alone. The write, and
// the source's deletion after it, come after the piece, outside any lock shared with other tasks.
#include "concurrency/ReportQueue.h"
#include "crop/OutputFormat.h"
#include "crop/PresetOutput.h"
#include "crop/SourceRows.h"
#include "crop/batch/FaceCrop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CropOutputNames;

// As the page stood when the run began.
struct BatchCropSettings {
    std::string folder;  // 编辑框_裁剪图片存放路径
    FaceCropFrame where;
    PresetOutput output;  // the page's output choice or its preset's, as "裁剪图片" writes
    bool deleteSources = false;  // 选择框_删除原路径图片
};

// What a task has to show, for the window thread.
struct BatchCropReport {
    SourceRowId row = 0;
    std::string state;  // the row's 状态
    std::string line;   // the picture's one log line, its time stamp in front
};

struct BatchCropShared : ReportQueue<BatchCropReport> {
    BatchCropSettings settings;
    std::shared_ptr<CropOutputNames> outputs;
};

// One row on its way to its task; the task owns it once the pool has accepted it.
struct BatchCropTaskArgs {
    SourceRowId row = 0;
    std::string path;  // the row's 图片路径
    std::string name;  // the row's 名称
    std::shared_ptr<BatchCropShared> run;
};

// What a cropped row's 状态 reads.
extern const char kCroppedState[];

// arg1: the row's index when it was handed out; arg2: its BatchCropTaskArgs.
void BatchCropTask(int32_t row, intptr_t args);
