#include "verify/RepairTask.h"

#include "common/FolderFiles.h"
#include "common/PathText.h"
#include "concurrency/ParallelPieces.h"
#include "concurrency/ProcessObjects.h"
#include "imaging/OverWhite.h"
#include "imaging/WorkerFileRead.h"
#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/Orientation.h"
#include "imaging/decode/ResampleArea.h"
#include "imaging/decode/UprightDecode.h"
#include "imaging/encode/JpegEncoder.h"

#include <cstring>
#include <new>
#include <utility>

namespace {
constexpr int kDefaultDpi = 300;

RepairedFile Unrepairable(std::string reason) { return {std::string(), std::move(reason)}; }

// The upright size a JPEG's headers give, for a decode no larger than needed; 0 x 0 for any other
// format (decoded whole: only JPEG shrinks on decoding) and for a JPEG whose height comes late.
imaging::PictureSize UprightSizeFromHeaders(const uint8_t* data, size_t size) {
    if (imaging::DetectPictureFormat(data, size) != imaging::PictureFormat::Jpeg) return {};
    const imaging::JpegFacts facts = imaging::ReadJpegFacts(data, size);
    if (!facts.isJpeg || facts.width == 0 || facts.height == 0) return {};
    return imaging::UprightSize(facts.width, facts.height, facts.orientation);
}

// The crop's rows moved to the front of the picture's own pixels: no second copy of the picture.
void CropInPlace(imaging::DecodedPicture& picture, const RepairCrop& crop) {
    const size_t rowBytes = size_t{crop.width} * 4, stride = size_t{picture.width} * 4;
    for (uint32_t y = 0; y < crop.height; ++y)
        std::memmove(&picture.bgra[rowBytes * y], &picture.bgra[stride * (crop.top + y) + size_t{crop.left} * 4],
                     rowBytes);
    picture.bgra.resize(rowBytes * crop.height);
    picture.width = crop.width;
    picture.height = crop.height;
}

RepairedFile Repair(const std::string& bytes, const PhotoRules& rules, const RepairSizeCap& cap) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const imaging::PictureSize upright = UprightSizeFromHeaders(data, bytes.size());
    RepairSize target = RepairTargetSize(rules, cap, upright.width, upright.height);
    const RepairSize least = RepairDecodeMinimum(upright.width, upright.height, target);
    imaging::DecodedPicture picture = imaging::DecodeUprightAtLeast(data, bytes.size(), least.width, least.height);
    if (picture.status != imaging::DecodeStatus::Ok) return Unrepairable("无法解码");
    // Sizes the headers did not give come from the whole picture, decoded as stored.
    if (target.width == 0) target = RepairTargetSize(rules, cap, picture.width, picture.height);
    if (target.width == 0 || target.height == 0) return Unrepairable("无法解码");
    CropInPlace(picture, ChooseRepairCrop(picture.width, picture.height, target, std::nullopt));
    const imaging::DecodedPicture sized = imaging::ResampleArea(picture, target.width, target.height);
    if (sized.status != imaging::DecodeStatus::Ok) return Unrepairable("图片过大");
    picture = {};  // its memory goes before the encoder takes its own
    std::vector<uint8_t> bgr(size_t{sized.width} * sized.height * 3);
    for (size_t i = 0, n = size_t{sized.width} * sized.height; i < n; ++i)
        PixelOverWhite(&sized.bgra[i * 4], &bgr[i * 3]);
    imaging::JpegOptions options;
    options.minKilobytes = rules.minKb;
    options.maxKilobytes = rules.maxKb;
    options.dpi = rules.dpi > 0 ? rules.dpi : kDefaultDpi;
    imaging::JpegOutcome jpeg =
        imaging::EncodeBgrAsJpeg(bgr.data(), sized.width, sized.height, size_t{sized.width} * 3, options);
    if (jpeg.status != imaging::JpegStatus::Ok) return Unrepairable(imaging::JpegFailureReason(jpeg.status, options));
    return {std::move(jpeg.bytes), std::string()};
}
}  // namespace

RepairedFile MakeRepairedFile(const std::string& bytes, const PhotoRules& rules, const RepairSizeCap& cap) {
    try {
        return Repair(bytes, rules, cap);
    } catch (const std::bad_alloc&) {
        return Unrepairable("内存不足");
    }
}

std::string RepairedName(const std::string& sourceName) {
    const size_t dot = sourceName.rfind('.');
    const size_t end = dot == std::string::npos || dot == 0 ? sourceName.size() : dot;
    return sourceName.substr(0, end) + ".jpg";
}

void RepairRunShared::Report(RepairReport report) {
    std::lock_guard<std::mutex> hold(lock);
    reports.push_back(std::move(report));
}

std::vector<RepairReport> RepairRunShared::TakeReports() {
    std::vector<RepairReport> taken;
    std::lock_guard<std::mutex> hold(lock);
    taken.swap(reports);
    return taken;
}

void RepairTask(int32_t, intptr_t argsAddress) {
    int id;
    std::string path, name;
    std::shared_ptr<RepairRunShared> run;
    {
        std::unique_ptr<RepairTaskArgs> args(reinterpret_cast<RepairTaskArgs*>(argsAddress));
        id = args->id;
        path = std::move(args->path);
        name = std::move(args->name);
        run = std::move(args->run);
    }
    WorkerPool& pool = ThePool();
    if (!pool.WaitRunning()) return;  // the run counts the row as not reached
    pool.SignalTaskStarted();

    const RepairSettings& settings = run->settings;
    // "内存不足" until the piece has made the whole file: a piece cut short counts as done.
    RepairedFile file = Unrepairable("内存不足");
    RunPiecesInParallel({[&] {
        try {
            const WorkerFile source = ReadFileOnWorker(path);
            RepairedFile made = source.bytes.empty() ? Unrepairable("无法读取")
                                                     : MakeRepairedFile(source.bytes, settings.rules, settings.cap);
            file = std::move(made);
        } catch (const std::bad_alloc&) {
        }
    }});
    // Listed by the scan, but beyond what the ANSI calls open.
    if (file.reason == "无法读取" && PathTooLongForAnsi(path)) file.reason = "路径过长";

    RepairReport report;
    report.id = id;
    if (file.reason.empty()) {
        report.written = WriteUnderFreeName(settings.folder, RepairedName(name), file.bytes.data(), file.bytes.size());
        if (report.written.empty()) report.reason = "无法写入";
    } else {
        report.reason = std::move(file.reason);
    }
    run->Report(std::move(report));
}
