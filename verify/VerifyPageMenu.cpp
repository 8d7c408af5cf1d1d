// The record grid's menu "参数" with its two exports, and "清除验证".
#include "verify/VerifyPage.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/ProgramFolder.h"
#include "concurrency/MessageWaits.h"
#include "ui/MessageBoxSeam.h"
#include "ui/PageHost.h"
#include "verify/DesktopFolder.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

void VerifyPage::ShowGridMenu() {
    const bool rows = grid_->RowCount() != 1;  // the header alone
    parameterMenu_.Enable(菜单_导出超分辨率图片, rows);
    parameterMenu_.Enable(菜单_导出失败名单, rows);
    parameterMenu_.ShowAtCursor(host_.Window());
}

void VerifyPage::ExportOversizedToCropList() {
    cropList_.deleteAllRows();
    // Appending dispatches messages, which may change the grid: its size is read each pass.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) == "失败" &&
            grid_->CellText(row, ImageRecord::失败原因) == "分辨率过高")
            cropList_.appendRow(grid_->CellText(row, ImageRecord::文件路径), grid_->CellText(row, ImageRecord::文件名),
                                grid_->CellText(row, ImageRecord::分辨率));
        if (host_.Closing()) return;
    }
    host_.SelectPage(TabPage::Crop);
}

void VerifyPage::ExportFailureList() {
    std::string text;
    // Messages are dispatched per row and may change the grid: its size is read each pass.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        PumpMessages();
        if (host_.Closing()) return;
        if (grid_->CellText(row, ImageRecord::结果) == "失败")
            text += grid_->CellText(row, ImageRecord::文件路径) + " >" + grid_->CellText(row, ImageRecord::失败原因) +
                    "\r\n";
    }
    std::string folder = DesktopFolder();
    if (folder.empty()) folder = ProgramFolder();
    if (!EndsWithBackslash(folder)) folder += '\\';
    const std::string file = folder + "错误名单.txt";
    // Cells hold GBK already, and so do the program's literals: the bytes go out unchanged.
    if (WriteWholeFile(file, text))
        ShowInfoMessage("文件路径为：" + file);
    else
        ShowInfoMessage("文件写入失败：" + file);
}

void VerifyPage::ClearVerification() {
    if (VerificationRunning()) return;
    // The model keeps the pending count itself as 状态 cells empty.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        for (int column = ImageRecord::状态; column <= ImageRecord::失败原因; ++column)
            grid_->SetCellText(row, column, "");
    }
}
