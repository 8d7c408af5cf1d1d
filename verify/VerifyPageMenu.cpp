// The record grid's menu "参数": its exports and the move of the failed files; and "清除验证".
// The repair it also offers is VerifyPageRepair.cpp.
#include "verify/VerifyPage.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/ProgramFolder.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "ui/PageHost.h"
#include "verify/DesktopFolder.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

namespace {
// A file in the desktop folder, or in the program's when the desktop cannot be determined.
std::string DesktopFile(const std::string& name) {
    std::string folder = DesktopFolder();
    if (folder.empty()) folder = ProgramFolder();
    if (!EndsWithBackslash(folder)) folder += '\\';
    return folder + name;
}

// Writes an export and says where it went, or that it could not be written.
void WriteExport(const std::string& file, const std::string& text) {
    // Cells hold GBK already, and so do the program's literals: the bytes go out unchanged.
    if (WriteWholeFile(file, text))
        ShowInfoMessage("文件路径为：" + file);
    else
        ShowInfoMessage("文件写入失败：" + file);
}

// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line break. "," and
// '"' are never the second byte of a GBK character, so a byte search is exact. A spreadsheet runs
// a cell that begins with "=", "+", "-", "@", a tab or a carriage return as a formula (a file named
// "=1+1.jpg", "+86 138….jpg"): such a cell is quoted with a "'" in front, which it shows as text.
std::string CsvField(const std::string& text) {
    const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos;
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

void VerifyPage::ShowGridMenu() {
    const bool rows = grid_->RowCount() != 1;  // the header alone
    parameterMenu_.Enable(菜单_导出超分辨率图片, rows);
    parameterMenu_.Enable(菜单_导出失败名单, rows);
    parameterMenu_.Enable(菜单_导出全部结果, rows);
    const bool failed = !host_.Runs().Busy() && grid_->Model()->TalliedCount(kTallyFailed) > 0;
    parameterMenu_.Enable(菜单_移动失败文件, failed);
    parameterMenu_.Enable(菜单_修复不合格照片, failed && lastVerificationHadRules_ && rules_.rules.Any());
    parameterMenu_.ShowAtCursor(host_.Window());
}

void VerifyPage::ExportOversizedToCropList() {
    cropList_.deleteAllRows();
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) == "失败" &&
            grid_->CellText(row, ImageRecord::失败原因) == "分辨率过高")
            cropList_.appendRow(grid_->CellText(row, ImageRecord::文件路径), grid_->CellText(row, ImageRecord::文件名),
                                grid_->CellText(row, ImageRecord::分辨率));
    }
    host_.SelectPage(TabPage::Crop);
}

void VerifyPage::ExportFailureList() {
    std::string text;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) == "失败")
            text += grid_->CellText(row, ImageRecord::文件路径) + " >" + grid_->CellText(row, ImageRecord::失败原因) +
                    "\r\n";
    }
    WriteExport(DesktopFile("错误名单.txt"), text);
}

void VerifyPage::ExportAllResults() {
    std::string text;
    for (int row = 0; row < grid_->RowCount(); ++row) {
        for (int column = 0; column < ImageRecord::kColumnCount; ++column) {
            if (column > 0) text += ',';
            text += CsvField(grid_->CellText(row, column));
        }
        text += "\r\n";
    }
    WriteExport(DesktopFile("校验结果.csv"), text);
}

void VerifyPage::MoveFailedFiles() {
    // A run may be reading the very files (a resize of the rows handed to the crop page); the
    // claim keeps runs, scans and sorts out until the last file is moved, and greys the item.
    RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::MoveFailedFiles);
    if (!claim.Held()) return;
    // The files asked about, taken now. Hidden and system files (desktop.ini, Thumbs.db) fail as
    // pictures but are the folder's own: they stay.
    std::vector<FailedFilesMove::File> failed;
    int systemFiles = 0;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) != "失败") continue;
        std::string path = grid_->CellText(row, ImageRecord::文件路径);
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            ++systemFiles;
            continue;
        }
        failed.push_back({row, std::move(path)});
    }
    auto summary = [systemFiles](int moved, int kept) {
        std::string text = "已移动 " + std::to_string(moved) + " 个文件，未能移动 " + std::to_string(kept) + " 个文件";
        if (systemFiles > 0) text += "，跳过 " + std::to_string(systemFiles) + " 个系统文件";
        return text;
    };
    if (failed.empty()) {
        if (systemFiles > 0) ShowInfoMessage(summary(0, 0));
        return;
    }
    const std::string folder = BrowseForFolder("选择失败文件的存放目录");
    if (folder.empty()) return;
    if (!AskYesNo("将 " + std::to_string(failed.size()) + " 个失败文件移动到：" + folder + " ？")) return;
    auto moved = [this](const FailedFilesMove::Result& result) {
        // The row shows the file's new place, unless it holds another file by now.
        if (result.to.empty() || grid_->CellText(result.row, ImageRecord::文件路径) != result.from) return;
        grid_->SetCellText(result.row, ImageRecord::文件路径, result.to);
        grid_->SetCellText(result.row, ImageRecord::文件名, result.to.substr(AfterLastBackslash(result.to)));
    };
    auto finished = [this, summary](int movedCount, int kept) {
        finishedMove_ = std::move(move_);
        ShowInfoMessage(summary(movedCount, kept));
    };
    move_ = std::make_unique<FailedFilesMove>(host_.Runs(), std::move(claim), std::move(failed), folder, moved, finished);
}

void VerifyPage::ClearVerification() {
    // The model keeps the pending count itself as 状态 cells empty.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        for (int column = ImageRecord::状态; column <= ImageRecord::失败原因; ++column)
            grid_->SetCellText(row, column, "");
    }
}
