#pragma once
// The dialog "验证规格": the requirement set a verification checks besides decoding and the size
// limit, picked from the presets or written rule by rule. It goes through this one seam, so tests
// can answer it.
//
// Window thread only.
#include "verify/PhotoRules.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

struct RulesChoice {
    // The preset the rules were filled from ("" when none): its frame and face place the repair's
    // crop, whatever rule was edited after.
    std::string preset;
    PhotoRules rules;
};

// The dialog over the owner, showing the current choice; the new one, or nothing when cancelled.
std::optional<RulesChoice> AskPhotoRules(HWND owner, const RulesChoice& current);

using PhotoRulesAnswer = std::function<std::optional<RulesChoice>(const RulesChoice& current)>;
// Replaces the real dialog until called again with an empty function.
void SetPhotoRulesAnswer(PhotoRulesAnswer answer);

// The dialog's items, by ID; besides them IDOK ("确定") and IDCANCEL ("取消").
enum RulesDialogItem : WORD {
    kPresetList = 101,
    kJpegOnly,
    kBaselineRgb,
    kUpright,
    kMinKb,
    kMaxKb,
    kMinWidth,
    kMaxWidth,
    kMinHeight,
    kMaxHeight,
    kDpi,
};

// The list's first entry: no preset, every field empty.
extern const char* const kNoPresetName;
