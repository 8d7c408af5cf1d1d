// The source list 超级列表框1: filled from a folder, from single files, from drops or by the
// verification page's export; its menu "裁剪" and the button "清除标识"; the measuring of the
// files listed, on the piece threads while the window answers.
#include "crop/CropPage.h"

#include "common/FolderFiles.h"
#include "concurrency/ProcessObjects.h"
#include "ui/DialogSeam.h"
#include "ui/PageHost.h"

#include <commctrl.h>

namespace {
constexpr const char kSingleFileFilter[] = "*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg;*.bmp";
}  // namespace

int CropPage::AppendSourceRow(const std::string& path, const std::string& name, const std::string& resolution) {
    rows_.Append(path, name, resolution);
    return rows_.Count() - 1;
}

void CropPage::ChooseSourceFolder() {
    const std::string folder = BrowseForFolder("选择目标目录");
    DeleteAllRows();
    if (folder.empty()) return;
    SetWindowTextA(sourceFolderEdit_, folder.c_str());
    std::vector<SourceRows::NewRow> listed;
    std::vector<std::string> paths;
    ForEachFileInFolder(folder, [&](const std::string& in, const std::string& name) {
        paths.push_back(in + name);
        listed.push_back({in + name, name});
    });
    MeasureListedRows(std::move(paths), rows_.AppendMany(listed));
}

void CropPage::MeasureListedRows(std::vector<std::string> paths, std::vector<SourceRowId> ids) {
    if (paths.empty()) return;
    measuring_.push_back({std::make_unique<ScanMeasure>(std::move(paths)), std::move(ids)});
    StartTicks();
}

void CropPage::OnTick() {
    TakeMeasures();
    TryDeletingAgain();
    if (measuring_.empty() && deletion_ == nullptr) ticks_.StopTimer(1);
}

// A result goes to its own row while that row is there; a row deleted meanwhile takes none.
void CropPage::TakeMeasures() {
    if (measuring_.empty()) return;
    for (Measuring& listed : measuring_) {
        for (const ScanMeasure::Result& result : listed.measure->TakeResults()) {
            const int row = rows_.IndexOf(listed.ids[result.index]);
            if (row >= 0) rows_.SetCell(row, SourceImageRow::分辨率, result.resolution);
        }
    }
    const auto done = std::remove_if(measuring_.begin(), measuring_.end(),
                                     [](const Measuring& listed) { return listed.measure->Done(); });
    if (done == measuring_.end()) return;
    measuring_.erase(done, measuring_.end());
    if (measuring_.empty()) TheProcessHelper().TrimWorkingSet();  // once for what was measured, not per file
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
    std::vector<SourceRows::NewRow> listed;
    std::vector<std::string> files;
    auto list = [&](const std::string& file) {
        files.push_back(file);
        listed.push_back({file, LastPathPart(file)});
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
    MeasureListedRows(std::move(files), rows_.AppendMany(listed));
}

void CropPage::ShowListMenu() {
    cropMenu_.Enable(菜单_删除选中, SelectedSourceRow(list_) >= 0);
    cropMenu_.Enable(菜单_删除全部, true);
    cropMenu_.ShowAtCursor(host_.Window());
}

void CropPage::DeleteSelectedRow() {
    const int row = SelectedSourceRow(list_);
    if (row >= 0) rows_.Delete(row);
}

void CropPage::DeleteAllRows() {
    // Files still measured have no rows left to go to.
    measuring_.clear();
    rows_.Clear();
}

void CropPage::ClearStatusMarks() { rows_.ClearStatusMarks(); }
