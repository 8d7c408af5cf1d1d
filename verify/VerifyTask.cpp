#include "verify/VerifyTask.h"

#include "common/PathText.h"
#include "concurrency/ParallelPieces.h"
#include "concurrency/ProcessObjects.h"
#include "imaging/ImageProbe.h"
#include "imaging/WorkerFileRead.h"
#include "verify/GridModel.h"
#include "verify/ImageRecord.h"
#include "verify/PictureLoads.h"

namespace {
struct Outcome {
    const char* result;
    std::string reason;
    bool failed;
};

Outcome Judge(bool pathTooLong, bool isPicture, int width, int height, bool limitOn, int maxWidth, int maxHeight) {
    // Listed by the scan, but beyond what the ANSI calls open: not seen, so never a success.
    if (pathTooLong) return {"失败", "路径过长", true};
    if (!isPicture) return {"失败", "非图片文件，或者图片不存在", true};
    if (limitOn && (width > maxWidth || height > maxHeight)) return {"失败", "分辨率过高", true};
    if (limitOn) return {"成功", "分辨率正常", false};
    return {"成功", "图片正常", false};
}
}  // namespace

void VerifyTask(int32_t row, intptr_t argsAddress) {
    std::string path;
    std::shared_ptr<VerifyRunShared> run;
    {
        std::unique_ptr<VerifyTaskArgs> args(reinterpret_cast<VerifyTaskArgs*>(argsAddress));
        path = std::move(args->path);
        run = std::move(args->run);
    }
    WorkerPool& pool = ThePool();
    if (!pool.WaitRunning()) return;  // the row keeps "正在执行"
    pool.SignalTaskStarted();

    // The check and the probe are pure functions of the file's bytes, read once for both, in one
    // piece: as many files are worked on at once as there are processors, their bytes together
    // within the file budget. The read is the piece's own, so this task holds no share while it
    // waits for a piece thread.
    // The requirement set reads the same bytes: its cost is the headers' parse, no second read.
    const std::shared_ptr<const PhotoRules> rules = std::atomic_load(&run->rules);
    bool isPicture = false;
    ImageSize size;
    std::string brokenRule;
    RunPiecesInParallel({[&] {
        const WorkerFile file = ReadFileOnWorker(path);
        isPicture = PictureBytesLoad(file.bytes);
        size = ProbeImageSize(file.bytes);
        if (rules && isPicture) brokenRule = FirstBrokenRule(*rules, PhotoFactsOf(file.bytes, size.width, size.height));
    }});
    Outcome outcome = Judge(PathTooLongForAnsi(path), isPicture, size.width, size.height, run->limitOn, run->maxWidth, run->maxHeight);
    // A file the checks above pass may still be one the site refuses.
    if (!outcome.failed && !brokenRule.empty()) outcome = {"失败", std::move(brokenRule), true};

    GridModel& model = *run->model;
    CriticalLockGuard guard(TheLock());
    model.SetCellText(row, ImageRecord::状态, "已完成");
    model.SetCellText(row, ImageRecord::分辨率, std::to_string(size.width) + "*" + std::to_string(size.height));
    model.SetCellText(row, ImageRecord::结果, outcome.result);
    model.SetCellText(row, ImageRecord::失败原因, outcome.reason);
    if (outcome.failed) model.SetTextColor(row, ImageRecord::失败原因, row, ImageRecord::失败原因, kFailureTextColor);
}
