// The source list 超级列表框1: filled from a folder, from single files or by the verification
// page's export; its menu "裁剪" and the button "清除标识".
#include "crop/CropPage.h"

#include "common/FolderFiles.h"
#include "concurrency/MessageWaits.h"
#include "concurrency/ProcessObjects.h"
#include "crop/ScanMeasure.h"
#include "ui/DialogSeam.h"
#include "ui/PageHost.h"

#include <commctrl.h>

namespace {
constexpr const char kSingleFileFilter[] = "*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg;*.bmp";

// The folder scan dispatches nothing, so the list could not show a row before the scan's end
// anyway; with redrawing off, each insertion is spared its invalidation and scroll-bar update
// (under Wine, half of a small file's cost).
class RedrawPause {
public:
    explicit RedrawPause(HWND list) : list_(list) { SendMessageA(list_, WM_SETREDRAW, FALSE, 0); }
    ~RedrawPause() {
        SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
    }
    RedrawPause(const RedrawPause&) = delete;
    RedrawPause& operator=(const RedrawPause&) = delete;

private:
    const HWND list_;
};
}  // namespace

int CropPage::AppendSourceRow(const std::string& path, const std::string& name, const std::string& resolution) {
    PumpMessages();
    if (host_.Closing()) return -1;
    const int index = InsertSourceRow(list_, path, name);
    if (index >= 0) SetSourceCell(list_, index, SourceImageRow::分辨率, resolution);
    return index;
}

void CropPage::ChooseSourceFolder() {
    const std::string folder = BrowseForFolder("选择目标目录");
    DeleteAllRows();
    if (folder.empty()) return;
    SetWindowTextA(sourceFolderEdit_, folder.c_str());
    std::vector<std::string> paths;
    std::vector<int> rows;
    {
        const RedrawPause pause(list_);
        ForEachFileInFolder(folder, [&](const std::string& in, const std::string& name) {
            paths.push_back(in + name);
            rows.push_back(InsertSourceRow(list_, in + name, name));
        });
    }
    MeasureListedRows(paths, rows);
}

void CropPage::MeasureListedRows(const std::vector<std::string>& paths, const std::vector<int>& rows) {
    if (paths.empty()) return;
    // Measured on the piece threads while this loop answers the window's messages; a result goes
    // to its own row, or, when rows were deleted meanwhile, to the first row of that file still
    // waiting for its 分辨率. A close, or a new scan or "删除全部" meanwhile, ends the wait.
    const uint64_t scan = scanNumber_;
    ScanMeasure measure(paths);
    size_t written = 0;
    while (written < paths.size()) {
        const HANDLE ready = measure.ResultsReady();
        MsgWaitForMultipleObjects(1, &ready, FALSE, 100, QS_ALLINPUT);
        PumpMessages();
        if (host_.Closing() || scanNumber_ != scan) return;
        for (const ScanMeasure::Result& result : measure.TakeResults()) {
            ++written;
            const std::string& path = paths[result.index];
            int row = rows[result.index];
            if (SourceCell(list_, row, SourceImageRow::图片路径) != path ||
                !SourceCell(list_, row, SourceImageRow::分辨率).empty()) {
                row = -1;
                for (int at = FindRowByCell(list_, path, SourceImageRow::图片路径); at >= 0 && row < 0;
                     at = FindRowByCell(list_, path, SourceImageRow::图片路径, at + 1)) {
                    if (SourceCell(list_, at, SourceImageRow::分辨率).empty()) row = at;
                }
            }
            if (row >= 0) SetSourceCell(list_, row, SourceImageRow::分辨率, result.resolution);
        }
    }
    TheProcessHelper().TrimWorkingSet();
}

void CropPage::AddSingleFile() {
    const std::string path = ChooseOpenFile(kSingleFileFilter);
    if (path.empty()) return;
    AppendSourceRow(path, LastPathPart(path), ResolutionOfFile(path));
    SetWindowTextA(sourceFolderEdit_, path.c_str());
}

void CropPage::AddDroppedPaths(const std::vector<std::string>& paths) {
    // Every file listed at once, as the folder scan lists its files, and measured as it measures
    // them: on the piece threads within the file budget, the window answering meanwhile.
    std::vector<std::string> files;
    std::vector<int> rows;
    {
        const RedrawPause pause(list_);
        auto list = [&](const std::string& file) {
            files.push_back(file);
            rows.push_back(InsertSourceRow(list_, file, LastPathPart(file)));
        };
        for (const std::string& path : paths) {
            const DWORD attributes = GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) continue;
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                ForEachFileInFolder(path, [&list](const std::string& in, const std::string& name) { list(in + name); });
            } else {
                list(path);
            }
            SetWindowTextA(sourceFolderEdit_, path.c_str());
        }
    }
    MeasureListedRows(files, rows);
}

void CropPage::ShowListMenu() {
    cropMenu_.Enable(菜单_删除选中, SelectedSourceRow(list_) >= 0);
    cropMenu_.Enable(菜单_删除全部, true);
    cropMenu_.ShowAtCursor(host_.Window());
}

void CropPage::DeleteSelectedRow() {
    const int row = SelectedSourceRow(list_);
    if (row >= 0) SendMessageA(list_, LVM_DELETEITEM, row, 0);
}

void CropPage::DeleteAllRows() {
    // A scan still measuring has no rows left to write to.
    ++scanNumber_;
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
}

void CropPage::ClearStatusMarks() {
    // The count is read again each pass: a dispatched message may have deleted rows.
    for (int row = 0; row < SourceRowCount(list_); ++row) {
        PumpMessages();
        if (host_.Closing()) return;
        SetSourceCell(list_, row, SourceImageRow::状态, "");
    }
}
