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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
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

// The one face a picture shows, in its pixels; none when it shows none or several (which of them
// the user wants is theirs to say), or when the finder cannot search.
std::optional<imaging::FaceBox> OnlyFace(const imaging::DecodedPicture& picture) {
    const imaging::FaceSearch search =
        imaging::SharedFaceFinder().Find(picture.bgra.data(), picture.bgra.size(), picture.width, picture.height);
    if (search.status != imaging::FaceSearchStatus::Ok || search.faces.size() != 1) return std::nullopt;
    return search.faces.front();
}

imaging::FaceBox Scaled(const imaging::FaceBox& box, double scale) {
    auto at = [scale](uint32_t value) { return static_cast<uint32_t>(std::lround(value * scale)); };
    return {at(box.left), at(box.top), std::max<uint32_t>(1, at(box.width)), std::max<uint32_t>(1, at(box.height)),
            box.score};
}

RepairedFile Repair(const std::string& bytes, const PhotoRules& rules, const RepairSizeCap& cap,
                    const FaceTarget& faceRule) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const imaging::PictureSize upright = UprightSizeFromHeaders(data, bytes.size());
    RepairSize target = RepairTargetSize(rules, cap, upright.width, upright.height);
    RepairSize least = RepairDecodeMinimum(upright.width, upright.height, target);
    // Large enough for the face search too, which would otherwise find only large faces.
    const imaging::PictureSize searched = imaging::FaceSearchSize(upright);
    least.width = std::min(upright.width, std::max(least.width, searched.width));
    least.height = std::min(upright.height, std::max(least.height, searched.height));
    imaging::DecodedPicture picture = imaging::DecodeUprightAtLeast(data, bytes.size(), least.width, least.height);
    if (picture.status != imaging::DecodeStatus::Ok) return Unrepairable("无法解码");
    // Sizes the headers did not give come from the whole picture, decoded as stored.
    if (target.width == 0) target = RepairTargetSize(rules, cap, picture.width, picture.height);
    if (target.width == 0 || target.height == 0) return Unrepairable("无法解码");
    std::optional<imaging::FaceBox> face = OnlyFace(picture);
    RepairCrop crop = ChooseRepairCrop(picture.width, picture.height, target, face, faceRule);
    if (face && crop.width < target.width && picture.width < upright.width) {
        // A small face's crop holds fewer pixels than the target at this shrink: decoded again,
        // as little shrunk as the crop needs, after the first decode has gone.
        const auto need = [](uint32_t whole, uint32_t cropped, uint32_t wanted) {
            return static_cast<uint32_t>((uint64_t{whole} * wanted + cropped - 1) / std::max<uint32_t>(1, cropped));
        };
        const uint32_t width = std::min(upright.width, need(picture.width, crop.width, target.width));
        const uint32_t height = std::min(upright.height, need(picture.height, crop.height, target.height));
        const uint32_t firstWidth = picture.width;
        picture = {};
        picture = imaging::DecodeUprightAtLeast(data, bytes.size(), width, height);
        if (picture.status != imaging::DecodeStatus::Ok) return Unrepairable("无法解码");
        face = Scaled(*face, static_cast<double>(picture.width) / firstWidth);
        crop = ChooseRepairCrop(picture.width, picture.height, target, face, faceRule);
    }
    CropInPlace(picture, crop);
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
    return {std::move(jpeg.bytes), std::string(), face.has_value()};
}
}  // namespace

RepairedFile MakeRepairedFile(const std::string& bytes, const PhotoRules& rules, const RepairSizeCap& cap,
                              const FaceTarget& faceRule) {
    try {
        return Repair(bytes, rules, cap, faceRule);
    } catch (const std::bad_alloc&) {
        return Unrepairable("内存不足");
    }
}

std::string RepairedName(const std::string& sourceName) {
    const size_t dot = sourceName.rfind('.');
    const size_t end = dot == std::string::npos || dot == 0 ? sourceName.size() : dot;
    return sourceName.substr(0, end) + ".jpg";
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
                                                     : MakeRepairedFile(source.bytes, settings.rules, settings.cap, settings.faceRule);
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
        report.byFace = file.byFace;
    } else {
        report.reason = std::move(file.reason);
    }
    run->Report(std::move(report));
}
