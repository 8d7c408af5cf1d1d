#include "app/ControlKinds.h"

#include "crop/view/CropView.h"
#include "ui/Controls.h"
#include "verify/RecordGrid.h"

#include <commctrl.h>

namespace {
using K = ControlKind;
constexpr DWORD kTab = WS_TABSTOP;

const ControlKindRow kKinds[] = {
    {K::TabControl, WC_TABCONTROLA, WS_CLIPCHILDREN | kTab, WS_EX_CONTROLPARENT, true},
    {K::GroupBox, "BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, true},
    // A page background: it lies below the page's rows and passes no notification on.
    {K::PictureBox, kPictureBoxClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, false},
    {K::DrawingPanel, kDrawingPanelClass, 0, 0, false},
    {K::Label, kLabelClass, 0, 0, false},
    {K::TransparentLabel, kTransparentLabelClass, 0, WS_EX_TRANSPARENT, false},
    {K::Edit, "EDIT", kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, false},
    {K::NumericEdit, "EDIT", kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, false},
    {K::ReadOnlyEdit, "EDIT", kTab | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE, false},
    {K::PushButton, "BUTTON", kTab | BS_PUSHBUTTON, 0, false},
    {K::OwnerDrawButton, "BUTTON", kTab | BS_OWNERDRAW, 0, false},
    {K::CheckBox, "BUTTON", kTab | BS_AUTOCHECKBOX, 0, false},
    {K::RadioButton, "BUTTON", kTab | BS_AUTORADIOBUTTON, 0, false},
    {K::RecordGrid, kRecordGridClass, kTab | WS_BORDER, 0, false},
    // The source list shows its page's model: it keeps no text of its own (owner data).
    {K::ListView, WC_LISTVIEWA, kTab | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_OWNERDATA, WS_EX_CLIENTEDGE, false},
    {K::ListBox, "LISTBOX", kTab | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, WS_EX_CLIENTEDGE, false},
    {K::SpriteCanvas, kCropViewClass, 0, 0, false},
    {K::SpriteTemplate, kSpriteTemplateClass, 0, 0, false},
    {K::ShapeBox, kShapeBoxClass, 0, 0, false},
    {K::ComboBox, WC_COMBOBOXA, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, false},
};
}  // namespace

const ControlKindRow& KindRow(ControlKind kind) {
    for (const ControlKindRow& row : kKinds) {
        if (row.kind == kind) return row;
    }
    return kKinds[4];  // every kind has its row (the layout test makes each); a label if not
}
