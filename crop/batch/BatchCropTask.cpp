#include "crop/batch/BatchCropTask.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/TimeText.h"
#include "concurrency/ParallelPieces.h"
#include "concurrency/ProcessObjects.h"
#include "crop/batch/CropOutputNames.h"
#include "imaging/WorkerFileRead.h"

#include <utility>

const char kCroppedState[] = "裁剪成功";

namespace {
// A name claimed and found taken at the write (a file that appeared meanwhile) is given up for the
// next; past this many such races the row fails rather than go on for ever.
constexpr int kWriteAttempts = 16;

bool FileStands(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

void BatchCropTask(int32_t, intptr_t argsAddress) {
    SourceRowId row;
    std::string path, name;
    std::shared_ptr<BatchCropShared> run;
    {
        std::unique_ptr<BatchCropTaskArgs> args(reinterpret_cast<BatchCropTaskArgs*>(argsAddress));
        row = args->row;
        path = std::move(args->path);
        name = std::move(args->name);
        run = std::move(args->run);
    }
    WorkerPool& pool = ThePool();
    if (!pool.WaitRunning()) return;  // the row keeps "正在执行"
    pool.SignalTaskStarted();
    const BatchCropSettings& settings = run->settings;

    // Unreadable until the piece has made the whole file: a piece cut short by an exception
    // (memory) counts as done and must leave nothing to write.
    bool complete = false, read = false;
    FaceCropStatus status = FaceCropStatus::Undecodable;
    FacePlacementStatus placed = FacePlacementStatus::NotPlaced;
    OutputFile file;
    RunPiecesInParallel({[&] {
        OutputFile made;
        FaceCrop crop;
        {
            const WorkerFile source = ReadFileOnWorker(path);
            read = !source.bytes.empty();
            if (read) crop = CropByFace(source.bytes, settings.where);
        }
        if (crop.status == FaceCropStatus::Cropped && settings.output.sized) {
            // Under a preset, what its frame shows at the preset's size, as the save writes it.
            const auto* bmp = reinterpret_cast<const uint8_t*>(crop.bmp.data());
            made = MakePresetFile(imaging::DecodePicture(bmp, crop.bmp.size()), settings.output);
        } else if (crop.status == FaceCropStatus::Cropped) {
            made = MakeOutputFile(std::move(crop.bmp), settings.output.format);
        }
        status = crop.status;
        placed = crop.placement.status;
        file = std::move(made);
        complete = true;
    }});

    BatchCropReport report;
    report.row = row;
    // The row's state says in short why it was not cropped; the log line, with the details.
    std::string why, state;
    if (!complete) {
        why = state = "内存不足";
    } else if (!read) {
        why = state = PathTooLongForAnsi(path) ? "路径过长" : "无法读取";
    } else if (status != FaceCropStatus::Cropped) {
        why = state = FaceCropFailureText(status);
    } else if (!file.failure.empty()) {
        why = file.failure;  // the JPEG's size window: too long for the column
        state = "保存失败";
    }
    if (!why.empty()) {
        // The face's two answers are no failure: the row waits for a hand crop.
        const bool face = complete && read && (status == FaceCropStatus::NoFace || status == FaceCropStatus::SeveralFaces);
        report.state = state;
        report.line = FormatNow() + " " + (face ? why + "：" + name : "裁剪失败：" + name + "（" + why + "）");
        run->Report(std::move(report));
        return;
    }

    std::string written;
    for (int attempt = 0; attempt < kWriteAttempts && written.empty(); ++attempt) {
        const std::string target = run->outputs->Claim(settings.folder, name);
        const NewFileWrite outcome = WriteNewFile(target, file.bytes.data(), file.bytes.size());
        if (outcome == NewFileWrite::Written) {
            written = target;
        } else if (outcome != NewFileWrite::NameTaken) {
            break;  // not a name taken meanwhile: the folder refuses the write
        }
    }
    if (written.empty()) {
        report.state = "保存失败";
        report.line = FormatNow() + " 裁剪失败：" + name + "（保存失败）";
        run->Report(std::move(report));
        return;
    }
    report.state = kCroppedState;
    report.line = FormatNow() + " 裁剪成功：" + written;
    if (placed == FacePlacementStatus::FaceTooSmall || placed == FacePlacementStatus::FaceTooLarge) {
        report.line += std::string("（") + FacePlacementText(placed) + "）";
    }
    // Only now that its crop is in place, and only when asked.
    if (settings.deleteSources) {
        DeleteFileA(path.c_str());
        report.line += FileStands(path) ? "，原图片删除失败" : "，原图片已删除";
    }
    run->Report(std::move(report));
}
