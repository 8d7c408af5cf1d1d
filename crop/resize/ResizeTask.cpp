#include "crop/resize/ResizeTask.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/TimeText.h"
#include "concurrency/ParallelPieces.h"
#include "concurrency/ProcessObjects.h"
#include "crop/OutputFormat.h"
#include "crop/resize/DirectResize.h"
#include "crop/resize/ResizeOutputNames.h"
#include "crop/resize/ResizeSettingsBoard.h"
#include "imaging/ImageProbe.h"
#include "imaging/WorkerFileRead.h"
#include "imaging/decode/UprightDecode.h"

#include <utility>

std::string ResizeOutputPath(const std::string& folder, const std::string& name) {
    return folder + "\\" + name + ".jpg";
}

void ResizeTask(int32_t, intptr_t argsAddress) {
    SourceRowId row;
    std::string path, name;
    std::shared_ptr<ResizeRunShared> run;
    {
        std::unique_ptr<ResizeTaskArgs> args(reinterpret_cast<ResizeTaskArgs*>(argsAddress));
        row = args->row;
        path = std::move(args->path);
        name = std::move(args->name);
        run = std::move(args->run);
    }
    WorkerPool& pool = ThePool();
    if (!pool.WaitRunning()) return;  // the row keeps "正在执行"
    pool.SignalTaskStarted();

    // The settings and the output folder as they stand when this picture starts.
    const ResizeSnapshot now = run->settings->Current();
    // Undecodable until the piece has made the whole file: a piece cut short by an exception
    // (memory) counts as done, and must not leave half its work to be written.
    ResizeStatus status = ResizeStatus::Undecodable;
    ByteString outputBytes;  // what is written: the BMP file image or the JPEG file
    std::string failure;  // why a resampled picture has no file
    bool complete = false;
    {
        // However many workers the run has, no more pictures are read, measured and decoded at
        // once than there are processors, which bounds the memory their bytes and pixels take.
        // The read is the piece's own: this task holds no share of the file budget while it waits
        // for a piece thread (concurrency/MemoryBudget.h).
        RunPiecesInParallel({[&] {
            const WorkerFile file = ReadFileOnWorker(path);
            const std::string& bytes = file.bytes;
            // Only proportional mode needs the picture's own size, as GDI+ measures it: stored,
            // so swapped for an orientation that shows it turned a quarter, or an upright portrait
            // would be squashed into the stored landscape's shape.
            ImageSize source;
            if (NeedsSourceSize(now.settings) && !bytes.empty()) {
                source = ProbeImageSize(bytes);
                const int orientation =
                    imaging::ViewerOrientation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                if (orientation >= 5) std::swap(source.width, source.height);
            }
            const ResizeTarget target = ComputeResizeTarget(now.settings, source.width, source.height);
            ResizeStatus made = ResizeStatus::Undecodable;
            ByteString written;
            std::string why;
            if (!target.resample) {
                made = ResizeStatus::Done;  // nothing to resample: the file is written empty
            } else if (!bytes.empty()) {
                const ResizedPixels pixels = ResizeToPixels(bytes, target.width, target.height);
                made = pixels.status;
                if (made == ResizeStatus::Done && now.output.jpeg) {
                    // Encoded here beside the other pictures' work, straight from the pixels.
                    OutputFile jpeg = MakeJpegFile(pixels.bgr.data(), static_cast<uint32_t>(pixels.width),
                                                   static_cast<uint32_t>(pixels.height),
                                                   static_cast<size_t>(pixels.width) * 3, now.output);
                    written.assign(jpeg.bytes.begin(), jpeg.bytes.end());
                    why = std::move(jpeg.failure);
                } else if (made == ResizeStatus::Done) {
                    written = BmpFileOf(pixels);
                    if (written.empty()) made = ResizeStatus::TargetTooLarge;
                }
            }
            status = made;
            outputBytes = std::move(written);
            failure = std::move(why);
            complete = true;
        }});
    }
    if (!complete) {
        status = ResizeStatus::Undecodable;
        outputBytes.clear();
        failure = "内存不足";
    } else if (status == ResizeStatus::Undecodable && PathTooLongForAnsi(path)) {
        failure = "路径过长";  // listed by the scan, but no ANSI call can open it
    }

    ResizeReport report;
    report.row = row;
    std::string output = ResizeOutputPath(now.outputFolder, name);
    // Without a folder (cleared during the run) the file would land at the drive's root.
    if (status == ResizeStatus::Done && !now.outputFolder.empty()) {
        report.cutLine = FormatNow() + " 裁剪：" + FirstNamePart(name);
        if (failure.empty()) {
            output = run->outputs->Claim(now.outputFolder, name);
            report.written = WriteWholeFile(output, outputBytes.data(), outputBytes.size());
        }
    }
    report.lastLine = FormatNow() + (report.written   ? " 保存图片：" + output
                                     : failure.empty() ? " 修改失败：" + name
                                                       : " 修改失败：" + name + "（" + failure + "）");
    run->Report(std::move(report));
}
