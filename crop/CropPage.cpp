#include "crop/CropPage.h"

#include "crop/resize/ResizeSettingsBoard.h"
#include "crop/view/CropView.h"
#include "ui/FileDropTarget.h"
#include "ui/PageHost.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

namespace {
struct ListColumn {
    const char* header;
    int width;
};
const ListColumn kSourceListColumns[SourceImageRow::kColumnCount] = {
    {"序号", 40}, {"图片路径", 300}, {"名称", 86}, {"分辨率", 82}, {"状态", 65}};
}  // namespace

CropPage::CropPage(PageHost& host)
    : host_(host),
      list_(host.Control(超级列表框1)),
      log_(host.Control(列表框_日志)),
      sourceFolderEdit_(host.Control(编辑框_裁剪文件路径)),
      cropPanel_(host.Control(画板_裁剪图)),
      viewWindow_(host.Control(动画框1)),
      nameEdit_(host.Control(编辑框_裁剪名)),
      sourcePathEdit_(host.Control(编辑框_裁剪图片原路径)),
      storageEdit_(host.Control(编辑框_裁剪图片存放路径)),
      deleteCheck_(host.Control(选择框_删除原路径图片)),
      widthEdit_(host.Control(编辑框_修改宽度)),
      heightEdit_(host.Control(编辑框_修改高度)),
      byWidthRadio_(host.Control(单选框_宽度)),
      byHeightRadio_(host.Control(单选框_高度)),
      proportionalCheck_(host.Control(选择框_按比例)),
      resizeThreadsEdit_(host.Control(编辑框_修改分辨率线程)),
      resizeFolderEdit_(host.Control(编辑框_修改存储路径)),
      resizeButton_(host.Control(按钮_批量修改分辨率)),
      bmpRadio_(host.Control(单选框_BMP格式)),
      jpegRadio_(host.Control(单选框_JPEG格式)),
      sizeLimitEdit_(host.Control(编辑框_大小限制)),
      dpiEdit_(host.Control(编辑框_DPI)),
      presetCombo_(host.Control(组合框_照片规格)),
      autoPlaceCheck_(host.Control(选择框_加载时自动定位)),
      batchCropButton_(host.Control(按钮_批量裁剪)),
      view_(CropView::FromWindow(viewWindow_)),
      cropMenu_({{菜单_删除选中, "删除选中"}, {菜单_删除全部, "删除全部"}}),
      resizeSettings_(std::make_shared<ResizeSettingsBoard>()),
      ticks_([this](UINT message, WPARAM, LPARAM) {
          if (message == WM_TIMER) OnTick();
          if (message == kFaceSearchEnded) TakeFaceSearch();
      }) {
    rows_.AddListener([this](const SourceRows::Change& change) { ShowRowsChange(change); });
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < SourceImageRow::kColumnCount; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kSourceListColumns[i].header);
        column.cx = kSourceListColumns[i].width;
        column.iSubItem = i;
        SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    RegisterDropNotifier(list_);
    SendMessageA(presetCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("不限"));
    for (const imaging::PhotoPreset& preset : imaging::PhotoPresets())
        SendMessageA(presetCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset.name));
    SendMessageA(presetCombo_, CB_SETCURSEL, 0, 0);
    // The page writes BMP file images until the user chooses otherwise.
    ChooseOutputFormat(false);
}

CropPage::~CropPage() { AbandonFaceSearch(faceSearch_); }

bool CropPage::OnCommand(int id, int code) {
    const bool clicked = code == BN_CLICKED, changed = code == EN_CHANGE;
    switch (id) {
    case 按钮_选择图片路径:
        if (clicked) ChooseSourceFolder();
        return true;
    case 按钮_单文件选择:
        if (clicked) AddSingleFile();
        return true;
    case 按钮_清除标识:
        if (clicked) ClearStatusMarks();
        return true;
    case 菜单_删除选中:
        DeleteSelectedRow();
        return true;
    case 菜单_删除全部:
        DeleteAllRows();
        return true;
    case 超级按钮_放大:
        if (clicked) ZoomIn();
        return true;
    case 超级按钮_缩小:
        if (clicked) ZoomOut();
        return true;
    case 超级按钮_旋转:
        if (clicked) RotateQuarterTurn();
        return true;
    case 按钮_存放路径:
        if (clicked) ChooseCropFolder();
        return true;
    case 按钮_裁剪图片:
        if (clicked) SaveCrop();
        return true;
    case 超级按钮_自动:
        if (clicked) AutoPlace();
        return true;
    case 按钮_批量裁剪:
        if (clicked) StartBatchCrop();
        return true;
    case 选择框_按比例:
        if (!clicked) return true;
        ToggleProportional();
        PublishResizeSettings();
        return true;
    case 单选框_宽度:
    case 单选框_高度:
        if (clicked) PublishResizeSettings();
        return true;
    case 单选框_BMP格式:
    case 单选框_JPEG格式:
        if (!clicked) return true;
        ChooseOutputFormat(id == 单选框_JPEG格式);
        PublishResizeSettings();
        return true;
    case 编辑框_大小限制:
    case 编辑框_DPI:
        if (changed) PublishResizeSettings();
        return true;
    case 组合框_照片规格:
        if (code != CBN_SELCHANGE) return true;
        ChoosePhotoPreset();
        PublishResizeSettings();
        return true;
    case 编辑框_修改宽度:
    case 编辑框_修改高度:
    case 编辑框_修改存储路径:
        if (changed) PublishResizeSettings();
        return true;
    case 按钮_选择分辨率修改路径:
        if (clicked) ChooseResizeFolder();
        return true;
    case 按钮_批量修改分辨率:
        if (clicked) StartBatchResize();
        return true;
    }
    return false;
}

std::optional<LRESULT> CropPage::OnNotify(const NMHDR& header) {
    // A control's own children (the list view's header) may share its id: the window must match.
    if (header.hwndFrom == list_) {
        if (header.code == LVN_GETDISPINFOA || header.code == LVN_GETDISPINFOW) GiveCellText(const_cast<NMHDR&>(header));
        if (header.code == NM_RCLICK) ShowListMenu();
        // The list view sends its click after it has moved the selection.
        if (header.code == NM_CLICK) OpenSelectedInCropView();
        if (header.code == kFilesDroppedNotification)
            AddDroppedPaths(reinterpret_cast<const FilesDroppedNotification&>(header).paths);
        return 0;
    }
    if (header.hwndFrom == viewWindow_) return OnCropViewNotice(header);
    return std::nullopt;
}

void CropPage::GiveCellText(NMHDR& header) {
    // Both kinds come: the list view asks in the form its parent, a common control, answers for.
    if (header.code == LVN_GETDISPINFOA) {
        LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(header).item;
        if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return;
        const std::string& text = rows_.Cell(item.iItem, item.iSubItem);
        const size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::memcpy(item.pszText, text.data(), length);
        item.pszText[length] = '\0';
        return;
    }
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
    if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return;
    // The list view may turn the answer into GBK for a caller that asked in GBK, into a buffer of
    // the same count in bytes: the text is cut to whole characters within that many bytes, so the
    // turn always fits.
    const std::string& text = rows_.Cell(item.iItem, item.iSubItem);
    const size_t room = static_cast<size_t>(item.cchTextMax - 1);
    size_t bytes = 0;
    while (bytes < text.size()) {
        const size_t step = IsDBCSLeadByteEx(936, static_cast<BYTE>(text[bytes])) ? 2 : 1;
        if (bytes + step > room || bytes + step > text.size()) break;
        bytes += step;
    }
    const int written = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(bytes), item.pszText,
                                            item.cchTextMax - 1);
    item.pszText[written > 0 ? written : 0] = L'\0';
}

void CropPage::ShowRowsChange(const SourceRows::Change& change) {
    if (change.deleted == -2) {
        SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
    } else if (change.deleted >= 0) {
        SendMessageA(list_, LVM_DELETEITEM, change.deleted, 0);
    } else if (change.countChanged) {
        SendMessageA(list_, LVM_SETITEMCOUNT, rows_.Count(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
        SendMessageA(list_, LVM_REDRAWITEMS, change.first, change.last);
    } else {
        // Only what is in view: a run marks rows far below it as often as those it shows.
        const int top = static_cast<int>(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0));
        const int shown = static_cast<int>(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0));
        const int first = std::max(change.first, top), last = std::min(change.last, top + shown);
        if (first <= last) SendMessageA(list_, LVM_REDRAWITEMS, first, last);
    }
}

bool CropPage::Busy() const {
    return resize_ != nullptr || batchCrop_ != nullptr || !measuring_.empty() || deletion_ != nullptr ||
           faceSearch_ != nullptr;
}

void CropPage::OnWindowDestroyed() {
    if (view_ != nullptr) view_->RemoveSprite(viewState_.spriteId);
    RevokeDragDrop(list_);
}
