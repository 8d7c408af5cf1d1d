// The record grid's menu "参数": its exports and the move of the failed files; and "清除验证".
#include "verify/VerifyPage.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/ProgramFolder.h"
#include "concurrency/MessageWaits.h"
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
// '"' are never the second byte of a GBK character, so a byte search is exact.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The name "a.jpg" in the folder, or "a (2).jpg", "a (3).jpg"... when it is taken.
std::string FreeNameIn(const std::string& folder, const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(stem.size());
    std::string candidate = name;
    for (int n = 2; GetFileAttributesA((folder + candidate).c_str()) != INVALID_FILE_ATTRIBUTES; ++n) {
        candidate = stem + " (" + std::to_string(n) + ")" + extension;
    }
    return candidate;
}
}  // namespace

void VerifyPage::ShowGridMenu() {
    const bool rows = grid_->RowCount() != 1;  // the header alone
    parameterMenu_.Enable(菜单_导出超分辨率图片, rows);
    parameterMenu_.Enable(菜单_导出失败名单, rows);
    parameterMenu_.Enable(菜单_导出全部结果, rows);
    parameterMenu_.Enable(菜单_移动失败文件, !host_.Runs().Busy() && grid_->Model()->TalliedCount(kTallyFailed) > 0);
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
    WriteExport(DesktopFile("错误名单.txt"), text);
}

void VerifyPage::ExportAllResults() {
    std::string text;
    // Messages are dispatched per row and may change the grid: its size is read each pass.
    for (int row = 0; row < grid_->RowCount(); ++row) {
        if (row > 0) {
            PumpMessages();
            if (host_.Closing()) return;
        }
        for (int column = 0; column < ImageRecord::kColumnCount; ++column) {
            if (column > 0) text += ',';
            text += CsvField(grid_->CellText(row, column));
        }
        text += "\r\n";
    }
    WriteExport(DesktopFile("校验结果.csv"), text);
}

void VerifyPage::MoveFailedFiles() {
    // A run may be reading the very files (a resize of the rows handed to the crop page).
    if (host_.Runs().Busy()) return;
    // The files asked about, taken now: the loop below dispatches messages, and a scan or a sort
    // dispatched there would put other files on these rows.
    struct Failed {
        int row;
        std::string path;
    };
    std::vector<Failed> failed;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        if (grid_->CellText(row, ImageRecord::结果) == "失败")
            failed.push_back({row, grid_->CellText(row, ImageRecord::文件路径)});
    }
    if (failed.empty()) return;
    std::string folder = BrowseForFolder("选择失败文件的存放目录");
    if (folder.empty()) return;
    if (!AskYesNo("将 " + std::to_string(failed.size()) + " 个失败文件移动到：" + folder + " ？")) return;
    if (!EndsWithBackslash(folder)) folder += '\\';
    int moved = 0, kept = 0;
    for (const Failed& file : failed) {
        PumpMessages();
        if (host_.Closing()) return;
        const std::string& path = file.path;
        const std::string name = path.substr(AfterLastBackslash(path));
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (name.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            SamePath(path.substr(0, path.size() - name.size()), folder)) {
            ++kept;  // gone, or already in that folder
            continue;
        }
        const std::string target = folder + FreeNameIn(folder, name);
        // Without MOVEFILE_REPLACE_EXISTING a name taken meanwhile fails the move instead of
        // replacing that file; across volumes the source goes only once its copy is complete.
        if (!MoveFileExA(path.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED)) {
            ++kept;
            continue;
        }
        ++moved;
        if (grid_->CellText(file.row, ImageRecord::文件路径) == path) {
            grid_->SetCellText(file.row, ImageRecord::文件路径, target);
            grid_->SetCellText(file.row, ImageRecord::文件名, target.substr(folder.size()));
        }
    }
    ShowInfoMessage("已移动 " + std::to_string(moved) + " 个文件，未能移动 " + std::to_string(kept) + " 个文件");
}

void VerifyPage::ClearVerification() {
    if (VerificationRunning()) return;
    // The model keeps the pending count itself as 状态 cells empty.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        for (int column = ImageRecord::状态; column <= ImageRecord::失败原因; ++column)
            grid_->SetCellText(row, column, "");
    }
}
