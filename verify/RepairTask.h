#pragma once
// One failed row of "修复不合格照片…", run on a pool worker, and the record the run's tasks share.
//
// Threads: RepairTask touches only what outlives the window: the process-wide pool, the piece
// threads and the file budget, and its run's shared record (the settings, fixed before the first
// task, and the report queue), which every task holds a share of, so a task cut short by the
// window's close still writes into live memory. It never touches a control, a window handle or
// the grid: what it has to say goes into the queue by value, keyed by the row's id in the run,
// and the window thread takes it from there (verify/RepairRun.h).
//
// Reading, decoding, cropping, resampling and encoding run in one piece on the piece threads,
// the file's bytes held within the file budget by that piece alone (concurrency/MemoryBudget.h:
// the task holds no share while it waits for a piece thread). The write comes after the piece,
// outside any lock shared with other tasks, to a name free at the moment of the move
// (common/FolderFiles.h), so no two tasks write one file and nothing is replaced.
#include "concurrency/ReportQueue.h"
#include "verify/RepairPlan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RepairSettings {
    PhotoRules rules;
    RepairSizeCap cap;
    std::string folder;  // where the repaired files go, ending in "\"
    FaceTarget faceRule;  // the preset's rule on the face; {0, 0}: the largest crop around it
};

// A repaired picture's file, or why there is none ("无法解码", "最高质量仍低于 14 KB"…).
struct RepairedFile {
    std::string bytes;
    std::string reason;  // empty when bytes is the file
    bool byFace = false;  // cut around the one face found, not around the centre
};
// The file a picture's bytes make under the rules: decoded by its content whatever its name says,
// turned upright, decoded no larger than its crop needs, cut to the target's aspect around the one
// face found in it (placed by the face rule when there is one; RepairPlan.h), or around its
// centre when it shows no face or several, brought to the target size by area averaging, and
// encoded as a baseline JPEG within the rules' KB window at their DPI (300 when they name none).
// Never throws.
RepairedFile MakeRepairedFile(const std::string& bytes, const PhotoRules& rules, const RepairSizeCap& cap,
                              const FaceTarget& faceRule);

// The name a repaired file is written under: the source's, its last extension made ".jpg".
std::string RepairedName(const std::string& sourceName);

struct RepairReport {
    int id = 0;            // the row's place in the run's list
    std::string written;   // the file written, or empty
    std::string reason;    // why nothing was written, when written is empty
    bool byFace = false;   // written, cut around a face
};

struct RepairRunShared : ReportQueue<RepairReport> {
    RepairSettings settings;  // set before the first task, read-only after
};

// A row on its way to its task: made by the window thread, owned by the task once the pool took it.
struct RepairTaskArgs {
    int id = 0;
    std::string path;  // the row's 文件路径 when the run began
    std::string name;  // its 文件名
    std::shared_ptr<RepairRunShared> run;
};

// arg1: unused; arg2: the RepairTaskArgs, released before anything else.
void RepairTask(int32_t, intptr_t args);
