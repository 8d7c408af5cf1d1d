// The record grid's menu "参数": its exports and the move of the failed files; and "清除验证".
#include "verify/VerifyPage.h"

#include "common/FileBytes.h"
#include "common/FolderFiles.h"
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

// Moves the file to a name free until now, never over another file: neither step replaces an
// existing file, so a name taken at the last moment fails the move instead. Across volumes the
// move is a copy and a deletion, made here so that the copy is known to be this move's own: when
// the original cannot be deleted (read-only, held open) the copy goes again and the move fails,
// so a file is never left in both places with its row pointing at the copy.
bool MoveFileWhole(const std::string& path, const std::string& target) {
    if (MoveFileExA(path.c_str(), target.c_str(), 0)) return true;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
    if (!CopyFileA(path.c_str(), target.c_str(), TRUE)) return false;
    if (DeleteFileA(path.c_str())) return true;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only original's copy is too
    DeleteFileA(target.c_str());
    return false;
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
    // A run may be reading the very files (a resize of the rows handed to the crop page); the
    // claim keeps runs, scans and sorts out until the last file is moved, and greys the item.
    const RunOwner::Claim claim = host_.Runs().TryBegin(RunKind::MoveFailedFiles);
    if (!claim.Held()) return;
    // The files asked about, taken now: the loop below dispatches messages. Hidden and system
    // files (desktop.ini, Thumbs.db) fail as pictures but are the folder's own: they stay.
    struct Failed {
        int row;
        std::string path;
    };
    std::vector<Failed> failed;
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
    auto summary = [&systemFiles](int moved, int kept) {
        std::string text = "已移动 " + std::to_string(moved) + " 个文件，未能移动 " + std::to_string(kept) + " 个文件";
        if (systemFiles > 0) text += "，跳过 " + std::to_string(systemFiles) + " 个系统文件";
        return text;
    };
    if (failed.empty()) {
        if (systemFiles > 0) ShowInfoMessage(summary(0, 0));
        return;
    }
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
        if (!MoveFileWhole(path, target)) {
            ++kept;
            continue;
        }
        ++moved;
        if (grid_->CellText(file.row, ImageRecord::文件路径) == path) {
            grid_->SetCellText(file.row, ImageRecord::文件路径, target);
            grid_->SetCellText(file.row, ImageRecord::文件名, target.substr(folder.size()));
        }
    }
    ShowInfoMessage(summary(moved, kept));
}

void VerifyPage::ClearVerification() {
    if (VerificationRunning()) return;
    // The model keeps the pending count itself as 状态 cells empty.
    for (int row = 1; row < grid_->RowCount(); ++row) {
        for (int column = ImageRecord::状态; column <= ImageRecord::失败原因; ++column)
            grid_->SetCellText(row, column, "");
    }
}
