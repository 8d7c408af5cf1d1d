#include "crop/PresetOutput.h"

#include "imaging/decode/ResampleArea.h"

#include <climits>
#include <new>
#include <vector>

namespace {
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One side of the window: digits between blanks, or nothing. False for anything else.
bool ReadSide(const std::string& text, size_t from, size_t to, bool& present, int64_t& value) {
    while (from < to && IsBlank(text[from])) ++from;
    while (to > from && IsBlank(text[to - 1])) --to;
    present = from < to;
    value = 0;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return true;
}
}  // namespace

KilobyteWindow ParseKilobyteWindow(const std::string& text) {
    KilobyteWindow window;
    const size_t dash = text.find('-');
    bool minPresent = false, maxPresent = false;
    if (dash == std::string::npos) {
        // A number alone is the maximum, as the field always read it.
        if (!ReadSide(text, 0, text.size(), maxPresent, window.maxKb)) window.status = KilobyteWindowStatus::Malformed;
        window.typed = maxPresent;
    } else if (text.find('-', dash + 1) != std::string::npos || !ReadSide(text, 0, dash, minPresent, window.minKb) ||
               !ReadSide(text, dash + 1, text.size(), maxPresent, window.maxKb) || (!minPresent && !maxPresent)) {
        window.status = KilobyteWindowStatus::Malformed;
    } else {
        window.typed = true;
        if (window.minKb > 0 && window.maxKb > 0 && window.minKb > window.maxKb)
            window.status = KilobyteWindowStatus::MinAboveMax;
    }
    if (window.status != KilobyteWindowStatus::Ok) {
        window.typed = false;
        window.minKb = window.maxKb = 0;
    }
    return window;
}

std::string KilobyteWindowRefusal(KilobyteWindowStatus status) {
    switch (status) {
    case KilobyteWindowStatus::Ok:
        return std::string();
    case KilobyteWindowStatus::Malformed:
        return "大小限制应为一个数或“最小-最大”，如 14-40";
    case KilobyteWindowStatus::MinAboveMax:
        return "大小限制的最小值大于最大值";
    }
    return std::string();
}

PresetOutput OutputOfPreset(const imaging::PhotoPreset* preset, const OutputFormat& chosen, const KilobyteWindow& typed) {
    PresetOutput output;
    output.format = chosen;
    if (preset == nullptr || preset->width <= 0 || preset->height <= 0) return output;
    output.sized = true;
    output.width = preset->width;
    output.height = preset->height;
    output.format.jpeg = true;
    if (preset->dpi > 0) output.format.dpi = preset->dpi;
    if (typed.typed) {
        output.format.minKilobytes = typed.minKb;
        output.format.maxKilobytes = typed.maxKb;
    } else {
        output.format.minKilobytes = preset->minKb;
        output.format.maxKilobytes = preset->maxKb;
    }
    return output;
}

OutputFile MakePresetFile(const imaging::DecodedPicture& shown, const PresetOutput& preset) {
    OutputFile file;
    try {
        const imaging::DecodedPicture sized = imaging::ResampleArea(shown, static_cast<uint32_t>(preset.width),
                                                                    static_cast<uint32_t>(preset.height));
        if (sized.status != imaging::DecodeStatus::Ok) {
            file.failure = sized.status == imaging::DecodeStatus::TooLarge ? "内存不足" : "无法编码为 JPEG";
            return file;
        }
        std::vector<uint8_t> bgr(size_t{sized.width} * sized.height * 3);
        for (size_t i = 0, o = 0; i < sized.bgra.size(); i += 4, o += 3) {
            bgr[o] = sized.bgra[i];
            bgr[o + 1] = sized.bgra[i + 1];
            bgr[o + 2] = sized.bgra[i + 2];
        }
        return MakeJpegFile(bgr.data(), sized.width, sized.height, size_t{sized.width} * 3, preset.format);
    } catch (const std::bad_alloc&) {
        file.failure = "内存不足";
        return file;
    }
}
