#include "verify/PhotoRules.h"

#include <cmath>
#include <cstdio>

namespace {

using imaging::JpegColour;
using imaging::JpegProcess;
using imaging::PictureFormat;

const char* FormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Ico:
        return "ICO";
    case PictureFormat::Cur:
        return "CUR";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Pcx:
        return "PCX";
    case PictureFormat::Unknown:
        break;
    }
    return "未知";
}

std::string FormatBroken(const PhotoFacts& facts) {
    if (facts.format != PictureFormat::Jpeg) return std::string("非JPEG格式：") + FormatName(facts.format);
    if (!facts.jpeg.isJpeg) return "JPEG文件头不完整";
    return "";
}

std::string FrameBroken(const imaging::JpegFacts& jpeg) {
    if (!jpeg.isJpeg) return "JPEG文件头不完整";
    if (jpeg.hierarchical) return "分层JPEG";
    switch (jpeg.process) {
    case JpegProcess::Progressive:
        return "渐进式JPEG";
    case JpegProcess::Lossless:
        return "无损JPEG";
    case JpegProcess::Unknown:
        return "JPEG文件头不完整";
    case JpegProcess::Baseline:
    case JpegProcess::ExtendedSequential:
        break;
    }
    if (jpeg.arithmetic) return "算术编码JPEG";
    if (jpeg.process != JpegProcess::Baseline || jpeg.precision != 8) return "非基线JPEG";
    switch (jpeg.colour) {
    case JpegColour::Cmyk:
        return "CMYK颜色";
    case JpegColour::Ycck:
        return "YCCK颜色";
    case JpegColour::Unknown:
        return "非RGB颜色";
    case JpegColour::Grey:
    case JpegColour::YCbCrOrRgb:
        break;
    }
    return "";
}

// Over the maximum exactly when the size rounded up to whole KB is, under the minimum exactly when
// the size rounded down is; compared so, no limit is multiplied into an overflow.
std::string KilobytesBroken(const PhotoRules& rules, uint64_t bytes) {
    const uint64_t up = bytes / 1024 + (bytes % 1024 != 0), down = bytes / 1024;
    if (rules.maxKb > 0 && up > static_cast<uint64_t>(rules.maxKb))
        return "文件过大：" + std::to_string(up) + " KB > " + std::to_string(rules.maxKb) + " KB";
    if (rules.minKb > 0 && down < static_cast<uint64_t>(rules.minKb))
        return "文件过小：" + std::to_string(down) + " KB < " + std::to_string(rules.minKb) + " KB";
    return "";
}

bool Within(int value, int least, int most) { return (least <= 0 || value >= least) && (most <= 0 || value <= most); }

// One side's requirement: "358", "295~600", "≥295", "≤600".
std::string SideText(int least, int most) {
    if (least > 0 && most > 0)
        return least == most ? std::to_string(least) : std::to_string(least) + "~" + std::to_string(most);
    if (least > 0) return "≥" + std::to_string(least);
    if (most > 0) return "≤" + std::to_string(most);
    return "任意";
}

std::string SizeBroken(const PhotoRules& r, const PhotoFacts& facts) {
    if (Within(facts.width, r.minWidth, r.maxWidth) && Within(facts.height, r.minHeight, r.maxHeight)) return "";
    std::string wanted;
    if (r.minWidth > 0 && r.minWidth == r.maxWidth && r.minHeight > 0 && r.minHeight == r.maxHeight)
        wanted = "应为 " + std::to_string(r.minWidth) + "×" + std::to_string(r.minHeight);
    else if (r.minWidth > 0 && r.minHeight > 0 && r.maxWidth <= 0 && r.maxHeight <= 0)
        wanted = "应不小于 " + std::to_string(r.minWidth) + "×" + std::to_string(r.minHeight);
    else if (r.maxWidth > 0 && r.maxHeight > 0 && r.minWidth <= 0 && r.minHeight <= 0)
        wanted = "应不大于 " + std::to_string(r.maxWidth) + "×" + std::to_string(r.maxHeight);
    else
        wanted = "应为 " + SideText(r.minWidth, r.maxWidth) + "×" + SideText(r.minHeight, r.maxHeight);
    return "尺寸不符：" + std::to_string(facts.width) + "×" + std::to_string(facts.height) + "，" + wanted;
}

// A DPI as a reader would show it: whole when it is (nearly) whole, else to a tenth, so a value
// half a dot off never reads as the one asked for.
std::string DpiNumber(double value) {
    char text[32];
    if (std::fabs(value - std::round(value)) < 0.05)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// "72", or "72×96" when the axes differ.
std::string DpiText(const imaging::Dpi& dpi) {
    if (std::fabs(dpi.x - dpi.y) < 0.5) return DpiNumber(dpi.x);
    return DpiNumber(dpi.x) + "×" + DpiNumber(dpi.y);
}

std::string DpiBroken(int wanted, const PhotoFacts& facts) {
    if (facts.format != PictureFormat::Jpeg) return std::string("无法读取DPI：") + FormatName(facts.format);
    if (imaging::DpiSourcesDisagree(facts.jpeg))
        return "DPI不一致：JFIF " + DpiText(imaging::JfifDpi(facts.jpeg)) + "，EXIF " + DpiText(imaging::ExifDpi(facts.jpeg));
    const imaging::Dpi dpi = imaging::DotsPerInch(facts.jpeg);
    if (dpi.source == imaging::DpiSource::None) return "缺少DPI，应为 " + std::to_string(wanted);
    if (std::fabs(dpi.x - wanted) < 0.5 && std::fabs(dpi.y - wanted) < 0.5) return "";
    return "DPI " + DpiText(dpi) + " ≠ " + std::to_string(wanted);
}

}  // namespace

PhotoFacts PhotoFactsOf(const std::string& bytes, int width, int height) {
    PhotoFacts facts;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    facts.format = imaging::DetectPictureFormat(data, bytes.size());
    if (facts.format == PictureFormat::Jpeg) facts.jpeg = imaging::ReadJpegFacts(data, bytes.size());
    facts.byteCount = bytes.size();
    facts.width = width;
    facts.height = height;
    return facts;
}

bool PhotoRules::Any() const {
    return jpegOnly || baselineRgbOnly || minKb > 0 || maxKb > 0 || minWidth > 0 || maxWidth > 0 || minHeight > 0 ||
           maxHeight > 0 || dpi > 0 || uprightOnly;
}

PhotoRules RulesFromPreset(const imaging::PhotoPreset& preset) {
    PhotoRules rules;
    rules.jpegOnly = preset.jpegOnly;
    rules.baselineRgbOnly = preset.baselineRgbOnly;
    rules.minKb = preset.minKb;
    rules.maxKb = preset.maxKb;
    rules.minWidth = preset.width;
    rules.minHeight = preset.height;
    if (!preset.sizeIsMinimum) {
        rules.maxWidth = preset.width;
        rules.maxHeight = preset.height;
    }
    rules.dpi = preset.dpi;
    // Every photo a preset is for must look upright wherever it is shown.
    rules.uprightOnly = rules.Any();
    return rules;
}

std::string FirstBrokenRule(const PhotoRules& rules, const PhotoFacts& facts) {
    std::string broken;
    if (rules.jpegOnly) broken = FormatBroken(facts);
    if (broken.empty() && rules.baselineRgbOnly && facts.format == PictureFormat::Jpeg) broken = FrameBroken(facts.jpeg);
    if (broken.empty()) broken = KilobytesBroken(rules, facts.byteCount);
    if (broken.empty()) broken = SizeBroken(rules, facts);
    if (broken.empty() && rules.dpi > 0) broken = DpiBroken(rules.dpi, facts);
    if (broken.empty() && rules.uprightOnly && facts.jpeg.orientation != 1)
        broken = "需旋转：方向标记 " + std::to_string(facts.jpeg.orientation);
    return broken;
}
