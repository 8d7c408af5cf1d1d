#pragma once
// One row of a verification, run on a pool worker, and the record the tasks of the page share.
//
// Threads: VerifyTask touches only what outlives the window: the process-wide pool, the piece
// threads and the file budget (its file is read inside its piece, so the task itself never holds
// a share while it waits for a piece thread), and the run's shared record, which every task holds a share of, so
// a task cut short by the window's close still writes into live memory. The window thread keeps
// the record's limits current and never waits for a task.
//
// CriticalLock on this page: a task holds it while it writes its row's results, so the tasks'
// results go into the grid one row at a time; nothing else here takes it. Reading and checking
// the file and reading the limits need no lock: the file and its bytes are the task's own, the
// limits are atomics, and the grid's model keeps each cell whole with a lock of its own.
#include "verify/PhotoRules.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class GridModel;

struct VerifyRunShared {
    std::shared_ptr<GridModel> model;  // the record grid's, for as long as any task holds this
    std::atomic<bool> limitOn{true};   // 选择框_现在分辨率
    std::atomic<int> maxWidth{500};    // 编辑框1
    std::atomic<int> maxHeight{500};   // 编辑框2
    // The requirement set (按钮_验证规格), or none; read and replaced with std::atomic_load and
    // std::atomic_store only.
    std::shared_ptr<const PhotoRules> rules;
};

// A row on its way to its task: made by the window thread, owned by the task once the pool took it.
struct VerifyTaskArgs {
    std::string path;  // the row's 文件路径
    std::shared_ptr<VerifyRunShared> run;
};

// arg1: the row; arg2: its VerifyTaskArgs, released before anything else.
void VerifyTask(int32_t row, intptr_t args);
