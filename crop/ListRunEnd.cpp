#include "crop/ListRunEnd.h"

#include "common/TimeText.h"
#include "concurrency/ProcessObjects.h"
#include "crop/LogPanel.h"
#include "ui/TaskbarProgress.h"

void ShowListRunEnd(PoolRunEnd end, HWND log, HWND window, int applied, int total) {
    switch (end) {
    case PoolRunEnd::Completed:
        AppendLogLine(log, FormatNow() + " 任务已完成");
        ClearTaskbarProgress(window);
        TheProcessHelper().TrimWorkingSet();
        break;
    case PoolRunEnd::Stopped:
        AppendLogLine(log, FormatNow() + " 任务已停止");
        ShowTaskbarPaused(window, applied, total);
        break;
    default:
        // A pool stopped from elsewhere ends the run without its report, but nothing may stay
        // showing progress.
        ClearTaskbarProgress(window);
        break;
    }
}
