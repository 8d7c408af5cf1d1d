// "选择", or a folder dropped onto the grid: the files of a folder as rows of the record grid.
#include "verify/VerifyPage.h"

#include "common/FolderFiles.h"
#include "common/PathText.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

namespace {
struct RecordColumn {
    const char* header;
    int width;
};
const RecordColumn kRecordColumns[ImageRecord::kColumnCount] = {{"编号", 40},      {"文件路径", 300}, {"文件名", 90},
                                                                {"状态", 60},      {"分辨率", 80},    {"结果", 50},
                                                                {"失败原因", 120}, {"验证时间", 120}};
}  // namespace

void VerifyPage::ResetRecordGrid() {
    RecordGrid& grid = *grid_;
    grid.SetColumnCount(ImageRecord::kColumnCount);
    grid.SetRowCount(1);
    grid.SetGridLineColor(0xC0C0C0);
    grid.SetBackgroundColor(0xFFFFFF);
    grid.SetDefaultTextColor(0x000000);
    grid.SetRowHeight(20);
    grid.SetDefaultColumnWidth(60);
    grid.SetFixedRows(1);
    grid.SetFixedColumns(1);
    for (int c = 0; c < ImageRecord::kColumnCount; ++c) {
        grid.SetCellText(0, c, kRecordColumns[c].header);
        grid.SetColumnWidth(c, kRecordColumns[c].width);
    }
    grid.SetAlignment(0, ImageRecord::状态, 0, ImageRecord::结果, CellAlign::Center);
    grid.Model()->CountEmptyCellsOf(ImageRecord::状态);  // a row is pending while its 状态 is empty
    grid.Model()->TallyTextsOf(ImageRecord::结果, {"成功", "失败"});
    sortColumn_ = -1;
    sortDescending_ = false;
}

void VerifyPage::ChooseScanFolder() {
    scanFolder_ = BrowseForFolder("选择文件或文件夹");
    if (scanFolder_.empty()) {
        ShowInfoMessage("请选择文件夹路径");
        return;
    }
    ScanChosenFolder();
}

void VerifyPage::ScanDroppedPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const std::string& path = paths.front();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        scanFolder_ = path;
    } else {
        // The file's folder, written as the folder browser gives it: a trailing backslash only
        // for a drive's root.
        scanFolder_ = path.substr(0, AfterLastBackslash(path));
        if (scanFolder_.size() > 3 && EndsWithBackslash(scanFolder_)) scanFolder_.pop_back();
        if (scanFolder_.empty()) return;
    }
    ScanChosenFolder();
}

void VerifyPage::ScanChosenFolder() {
    SetWindowTextA(pathEdit_, scanFolder_.c_str());
    ResetRecordGrid();
    // Nothing repaints during the scan, so showing the count once at the end shows the same as
    // writing it per row, which costs more than the rest of a row together.
    int lastRow = 0;
    scanFolder_ =
        ForEachFileInFolder(scanFolder_, [this, &lastRow](const std::string& folder, const std::string& name) {
            lastRow = AddRecordRow(folder, name, false);
        });
    if (lastRow > 0) SetWindowTextA(countEdit_, std::to_string(lastRow).c_str());
}

int VerifyPage::AddRecordRow(const std::string& folder, const std::string& name, bool showCount) {
    const int n = grid_->RowCount();
    grid_->AppendRow();
    const std::string number = std::to_string(n);
    grid_->SetCellText(n, ImageRecord::编号, number);
    grid_->SetCellText(n, ImageRecord::文件路径, folder + name);
    grid_->SetCellText(n, ImageRecord::文件名, name);
    if (showCount) SetWindowTextA(countEdit_, number.c_str());
    return n;
}
