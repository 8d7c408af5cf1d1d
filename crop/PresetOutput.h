#pragma once
// What a chosen photo preset (组合框_照片规格) makes of the page's output: the window of kilobytes
// typed into 编辑框_大小限制 and the file the crop and the batch resize write with it (its frame in
// the view is FrameOfAspect, crop/FacePlacement.h). Pure arithmetic on values; any thread.
#include "crop/OutputFormat.h"
#include "imaging/PhotoPresets.h"
#include "imaging/decode/PictureDecoder.h"

#include <cstdint>
#include <string>

enum class KilobyteWindowStatus {
    Ok,
    Malformed,    // not "N", "N-M", "-M" or "N-"
    MinAboveMax,  // "40-14"
};

// 编辑框_大小限制 read: "14-40" a minimum and a maximum, a number alone the maximum, "-40" the
// maximum only, "14-" the minimum only, nothing no limit. 0 on either side means none there.
struct KilobyteWindow {
    KilobyteWindowStatus status = KilobyteWindowStatus::Ok;
    bool typed = false;  // the text says something (it replaces a preset's window)
    int64_t minKb = 0;
    int64_t maxKb = 0;
};

// The text as half-width ASCII (the page turns full-width forms first). Blanks around the numbers
// are allowed; a number too long for the int range saturates, as the page's other numbers do.
KilobyteWindow ParseKilobyteWindow(const std::string& text);
// Why the page refuses the field's text, for the message box; empty for Ok.
std::string KilobyteWindowRefusal(KilobyteWindowStatus status);

// What the crop and the batch resize write under a preset.
struct PresetOutput {
    bool sized = false;  // the preset fixes a pixel size; otherwise the page's own fields rule
    int width = 0, height = 0;
    OutputFormat format;
};

// With a sized preset: its size (the least one for a preset that asks for at least a size), a
// JPEG whatever the page's choice, at the preset's DPI (the page's own when it gives none), within
// the preset's window unless one was typed. Without a preset (nullptr, "不限") or with one that fixes
// no size ("自定义"): the page's own choice, unchanged.
PresetOutput OutputOfPreset(const imaging::PhotoPreset* preset, const OutputFormat& chosen, const KilobyteWindow& typed);

// What a preset's frame shows (opaque pixels) brought to its size by area averaging and written as
// its JPEG; the failure says why when no file can be. Never throws.
OutputFile MakePresetFile(const imaging::DecodedPicture& shown, const PresetOutput& preset);
