#include "verify/RulesDialog.h"

#include "imaging/PhotoPresets.h"
#include "ui/DialogTemplate.h"
#include "ui/ModalScope.h"

#include <cstdlib>

const char* const kNoPresetName = "不限";

namespace {
PhotoRulesAnswer& Answer() {
    static PhotoRulesAnswer answer;
    return answer;
}

void SetNumber(HWND dialog, int item, int64_t value) {
    SetDlgItemTextA(dialog, item, value > 0 ? std::to_string(value).c_str() : "");
}

int ReadNumber(HWND dialog, int item) {
    char text[16] = {};
    GetDlgItemTextA(dialog, item, text, sizeof text);
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value < 1000000 ? static_cast<int>(value) : 0;
}

void ShowRules(HWND dialog, const PhotoRules& rules) {
    CheckDlgButton(dialog, kJpegOnly, rules.jpegOnly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kBaselineRgb, rules.baselineRgbOnly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kUpright, rules.uprightOnly ? BST_CHECKED : BST_UNCHECKED);
    SetNumber(dialog, kMinKb, rules.minKb);
    SetNumber(dialog, kMaxKb, rules.maxKb);
    SetNumber(dialog, kMinWidth, rules.minWidth);
    SetNumber(dialog, kMaxWidth, rules.maxWidth);
    SetNumber(dialog, kMinHeight, rules.minHeight);
    SetNumber(dialog, kMaxHeight, rules.maxHeight);
    SetNumber(dialog, kDpi, rules.dpi);
}

PhotoRules ReadRules(HWND dialog) {
    PhotoRules rules;
    rules.jpegOnly = IsDlgButtonChecked(dialog, kJpegOnly) == BST_CHECKED;
    rules.baselineRgbOnly = IsDlgButtonChecked(dialog, kBaselineRgb) == BST_CHECKED;
    rules.uprightOnly = IsDlgButtonChecked(dialog, kUpright) == BST_CHECKED;
    rules.minKb = ReadNumber(dialog, kMinKb);
    rules.maxKb = ReadNumber(dialog, kMaxKb);
    rules.minWidth = ReadNumber(dialog, kMinWidth);
    rules.maxWidth = ReadNumber(dialog, kMaxWidth);
    rules.minHeight = ReadNumber(dialog, kMinHeight);
    rules.maxHeight = ReadNumber(dialog, kMaxHeight);
    rules.dpi = ReadNumber(dialog, kDpi);
    return rules;
}

std::string SelectedPreset(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kPresetList);
    const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return "";
    char name[64] = {};
    if (SendMessageA(list, CB_GETLBTEXTLEN, index, 0) >= LRESULT(sizeof name)) return "";
    SendMessageA(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name));
    return name;
}

// A preset fills every field; "不限" empties them; "自定义" leaves them to the user.
void PresetChosen(HWND dialog) {
    const std::string name = SelectedPreset(dialog);
    if (name == kNoPresetName) {
        ShowRules(dialog, PhotoRules());
    } else if (const imaging::PhotoPreset* preset = imaging::FindPhotoPreset(name)) {
        if (preset->width > 0 || preset->maxKb > 0) ShowRules(dialog, RulesFromPreset(*preset));
    }
}

INT_PTR CALLBACK RulesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<RulesChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<RulesChoice*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const HWND list = GetDlgItem(dialog, kPresetList);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoPresetName));
        for (const imaging::PhotoPreset& preset : imaging::PhotoPresets())
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset.name));
        const std::string shown = state->preset.empty() ? kNoPresetName : state->preset;
        SendMessageA(list, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(shown.c_str()));
        ShowRules(dialog, state->rules);
        CentreOnOwner(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        if (state == nullptr) break;
        switch (LOWORD(wParam)) {
        case kPresetList:
            if (HIWORD(wParam) == CBN_SELCHANGE) PresetChosen(dialog);
            return TRUE;
        case IDOK: {
            std::string preset = SelectedPreset(dialog);
            state->preset = preset == kNoPresetName ? "" : preset;
            state->rules = ReadRules(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Dialog units; the numbers' edits take digits only.
DialogTemplate RulesTemplate() {
    constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
    constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
    DialogTemplate dialog(L"验证规格", 232, 182);
    dialog.Add(0, DialogTemplate::Static, SS_LEFT, 8, 10, 48, 10, L"照片规格：");
    dialog.Add(kPresetList, DialogTemplate::ComboBox, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 8, 164, 120);
    dialog.Add(kJpegOnly, DialogTemplate::Button, kCheck, 8, 28, 216, 10, L"必须是JPEG格式（按文件内容）");
    dialog.Add(kBaselineRgb, DialogTemplate::Button, kCheck, 8, 42, 216, 10, L"基线JPEG，RGB或灰度（非CMYK、非渐进式）");
    dialog.Add(kUpright, DialogTemplate::Button, kCheck, 8, 56, 216, 10, L"方向端正（无旋转标记）");
    const struct {
        const wchar_t* label;
        WORD least, most;
        short y;
    } ranges[] = {
        {L"文件大小(KB)：", kMinKb, kMaxKb, 74},
        {L"宽度(像素)：", kMinWidth, kMaxWidth, 92},
        {L"高度(像素)：", kMinHeight, kMaxHeight, 110},
    };
    for (const auto& range : ranges) {
        dialog.Add(0, DialogTemplate::Static, SS_LEFT, 8, range.y + 2, 60, 10, range.label);
        dialog.Add(range.least, DialogTemplate::Edit, kEdit, 72, range.y, 48, 13);
        dialog.Add(0, DialogTemplate::Static, SS_CENTER, 122, range.y + 2, 14, 10, L"至");
        dialog.Add(range.most, DialogTemplate::Edit, kEdit, 138, range.y, 48, 13);
    }
    dialog.Add(0, DialogTemplate::Static, SS_LEFT, 8, 130, 60, 10, L"DPI：");
    dialog.Add(kDpi, DialogTemplate::Edit, kEdit, 72, 128, 48, 13);
    dialog.Add(0, DialogTemplate::Static, SS_LEFT, 8, 148, 216, 10, L"空白为不限；最小与最大相同即为固定值。");
    dialog.Add(IDOK, DialogTemplate::Button, WS_TABSTOP | BS_DEFPUSHBUTTON, 116, 162, 50, 14, L"确定");
    dialog.Add(IDCANCEL, DialogTemplate::Button, WS_TABSTOP | BS_PUSHBUTTON, 174, 162, 50, 14, L"取消");
    return dialog;
}
}  // namespace

std::optional<RulesChoice> AskPhotoRules(HWND owner, const RulesChoice& current) {
    ModalScope modal;
    if (Answer()) return Answer()(current);
    RulesChoice state = current;
    if (RulesTemplate().Run(owner, &RulesDialogProc, reinterpret_cast<LPARAM>(&state)) != IDOK) return std::nullopt;
    return state;
}

void SetPhotoRulesAnswer(PhotoRulesAnswer answer) { Answer() = std::move(answer); }
