#include "verify/VerifyPage.h"

#include "ui/FileDropTarget.h"
#include "ui/PageHost.h"
#include "verify/RecordGrid.h"

VerifyPage::VerifyPage(PageHost& host, SourceListHandOver cropList)
    : host_(host),
      cropList_(std::move(cropList)),
      grid_(RecordGrid::FromWindow(host.Control(高级表格1))),
      pathEdit_(host.Control(编辑框_路径)),
      countEdit_(host.Control(编辑框_记录数量)),
      statusLabel_(host.Control(标签_任务状态)),
      resultLabel_(host.Control(标签_验证结果)),
      threadsEdit_(host.Control(编辑框_线程数量)),
      limitCheck_(host.Control(选择框_现在分辨率)),
      maxWidthEdit_(host.Control(编辑框1)),
      maxHeightEdit_(host.Control(编辑框2)),
      verifyButton_(host.Control(按钮_验证图片)),
      rulesButton_(host.Control(按钮_验证规格)),
      numberEdit_(host.Control(编辑框_序号)),
      previewPanel_(host.Control(画板1)),
      nameLabel_(host.Control(标签_标识)),
      resolutionLabel_(host.Control(标签_分辨率)),
      parameterMenu_({{菜单_导出超分辨率图片, "导出超分辨率图片"},
                      {菜单_导出失败名单, "导出失败名单"},
                      {菜单_导出全部结果, "导出全部结果"},
                      {菜单_移动失败文件, "移动失败文件…"},
                      {菜单_修复不合格照片, "修复不合格照片…"}}),
      shared_(std::make_shared<VerifyRunShared>()) {
    shared_->model = grid_->Model();
    RegisterDropNotifier(grid_->Handle());
}

bool VerifyPage::GridChangesRefused() const {
    const RunKind run = host_.Runs().Current();
    return run == RunKind::Verification || run == RunKind::MoveFailedFiles || run == RunKind::Repair;
}

void VerifyPage::OnWindowDestroyed() { RevokeDragDrop(grid_->Handle()); }

bool VerifyPage::OnCommand(int id, int code) {
    const bool clicked = code == BN_CLICKED, changed = code == EN_CHANGE;
    switch (id) {
    case 按钮_选择:
        if (clicked && !GridChangesRefused()) ChooseScanFolder();
        return true;
    case 按钮_验证图片:
        if (clicked) StartVerification();
        return true;
    case 按钮_验证规格:
        if (clicked) ChooseVerificationRules();
        return true;
    // Tasks read the limits as the controls stand when each task runs.
    case 选择框_现在分辨率:
        if (clicked) RefreshVerificationLimits();
        return true;
    case 编辑框1:
    case 编辑框2:
        if (changed) RefreshVerificationLimits();
        return true;
    case 菜单_导出超分辨率图片:
        ExportOversizedToCropList();
        return true;
    case 菜单_导出失败名单:
        ExportFailureList();
        return true;
    case 菜单_导出全部结果:
        ExportAllResults();
        return true;
    case 菜单_移动失败文件:
        MoveFailedFiles();
        return true;
    case 菜单_修复不合格照片:
        RepairFailedPhotos();
        return true;
    case 按钮_清除验证:
        if (clicked && !GridChangesRefused()) ClearVerification();
        return true;
    }
    return false;
}

std::optional<LRESULT> VerifyPage::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != grid_->Handle()) return std::nullopt;
    switch (header.code) {
    case kGridCurrentCellChanged:
        ShowSelectedRecord();
        break;
    case kGridRightButtonPressed:
        ShowGridMenu();
        break;
    case kGridHeaderClicked:
        if (!GridChangesRefused()) SortRecords(reinterpret_cast<const GridColumnNotification&>(header).column);
        break;
    case kGridRowDoubleClicked:
        ShowRecordInFolder();
        break;
    case kGridCopyPressed:
        CopySelectedRecord();
        break;
    case kFilesDroppedNotification:
        if (!GridChangesRefused()) ScanDroppedPaths(reinterpret_cast<const FilesDroppedNotification&>(header).paths);
        break;
    }
    return 0;
}
