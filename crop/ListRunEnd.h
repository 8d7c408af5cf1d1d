#pragma once
// How a run over the source list's rows ends, the same for the batch resize and the batch crop:
// its last log line and the taskbar button's state. Window thread only.
#include "concurrency/PoolRun.h"

#include <windows.h>

// Completed: " 任务已完成", the progress cleared, the working set trimmed. Stopped: " 任务已停止"
// and the progress paused at `applied` of `total` (the rows not handed out stay pending). A pool
// stopped from elsewhere: only the progress cleared.
void ShowListRunEnd(PoolRunEnd end, HWND log, HWND window, int applied, int total);
