#pragma once
// The page "校验图片": its controls, its state and its handlers, named as the page's parts name
// them. One class over one file per topic:
//   VerifyPage.cpp         the controls' events to their handlers
//   VerifyPageScan.cpp     "选择": the folder's files as rows of the record grid
//   VerifyPageRun.cpp      "验证图片": the run on the pool (VerificationRun.h, its tasks VerifyTask.h)
//   VerifyPagePreview.cpp  the selected row's number, picture, name and resolution
//   VerifyPageMenu.cpp     the grid's menu "参数" (its exports and the move of the failed files,
//                          FailedFilesMove.h) and "清除验证"
//   VerifyPageRows.cpp     the grid's rows: sorting by a column, a row's folder, copying a row
//   VerifyPageRules.cpp    "规格…": the requirement set the run checks besides the size limit
//   VerifyPageRepair.cpp   "修复不合格照片…": the failed rows repaired to the rules into a folder
//                          (RepairRun.h, its tasks RepairTask.h), which is then verified
//
// Threads: everything here runs on the window thread, and no handler dispatches messages (a
// message box, a dialog or the menu aside): the verification, the move of the failed files and the
// repair are objects that go on as their work reports, while the handlers return. What the
// verification's tasks touch is the shared record shared_ and the grid's model, never the page;
// the repair's tasks touch their run's own record. While any of them works, the handlers that
// would change the grid's rows are refused, in one place (GridChangesRefused).
#include "ui/Page.h"
#include "ui/PopupMenu.h"
#include "verify/FailedFilesMove.h"
#include "verify/RepairRun.h"
#include "verify/RulesDialog.h"
#include "verify/VerificationRun.h"
#include "verify/VerifyControls.h"
#include "verify/VerifyTask.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GridModel;
class PageHost;
class RecordGrid;

// The crop page's source list as the export "导出超分辨率图片" sees it: emptying it and appending a
// row (path, name, resolution text). The window that holds both pages provides it.
struct SourceListHandOver {
    std::function<void()> deleteAllRows;
    std::function<void(const std::string& path, const std::string& name, const std::string& resolution)> appendRow;
};

class VerifyPage final : public Page {
public:
    VerifyPage(PageHost& host, SourceListHandOver cropList);
    VerifyPage(const VerifyPage&) = delete;
    VerifyPage& operator=(const VerifyPage&) = delete;

    bool OnCommand(int id, int code) override;
    std::optional<LRESULT> OnNotify(const NMHDR& header) override;

    // Scan. Lays the record grid out empty: eight headed columns and no data row.
    void ResetRecordGrid();
    // Click on "选择": browses for a folder and lists its files.
    void ChooseScanFolder();
    // A drop onto the record grid: the dropped folder, or the folder of the dropped file, is
    // scanned as "选择" scans a chosen one. Only the first path counts.
    void ScanDroppedPaths(const std::vector<std::string>& paths);
    // Appends one row for a file and shows its number in "总记录数" (unless showCount is false, for
    // a caller that shows the last number itself); gives the row's number.
    int AddRecordRow(const std::string& folder, const std::string& name, bool showCount = true);
    // The folder of the last browse; after a scan it ends in "\".
    const std::string& ScanFolder() const { return scanFolder_; }

    // Run. Click on "验证图片": starts checking every pending row and returns. During the run the
    // button reads "停止" and a press (or Esc) stops it: no further row is handed out, the rows
    // out are finished, and the rest stay pending for the next press. Ignored during another run.
    void StartVerification();
    // Whether a verification is under way.
    bool VerificationRunning() const;
    // Whether a verification, the move of the failed files or the repair goes on.
    bool Busy() const { return verification_ != nullptr || move_ != nullptr || repair_ != nullptr; }
    // The limits that tasks read, from the three controls; on every change of them.
    void RefreshVerificationLimits();

    // Rules. Click on "规格…": the dialog "验证规格" shows the requirement set, and what it gives
    // is what the tasks check from then on, beside the size limit. While any rule is set the
    // button reads "规格√".
    void ChooseVerificationRules();
    const RulesChoice& VerificationRules() const { return rules_; }

    // Preview. The grid's current cell changed: the row's number and its file's preview.
    void ShowSelectedRecord();
    // Loads and measures the file afresh, whatever the row's results say. A file that is no
    // picture is shown as the placeholder, which is also written to PlaceholderFilePath() unless
    // another file stands there. The captions are set either way.
    void PreviewPicture(const std::string& path, const std::string& name);

    // Menu. Right button on the grid: "参数" at the cursor, both items grey while the grid has no
    // data row. The items act on the whole grid, not on the row under the cursor.
    void ShowGridMenu();
    // "导出超分辨率图片": empties the crop page's list, appends every row that failed with
    // "分辨率过高" in grid order, and shows the crop page.
    void ExportOversizedToCropList();
    // "导出失败名单": one "路径 >原因" line ending in CR LF per failed row, in grid order, as GBK
    // without a byte-order mark, into "错误名单.txt" in the desktop folder (the program's folder
    // when the desktop cannot be determined); a message names the file or says it could not be
    // written.
    void ExportFailureList();
    // Click on "清除验证": 状态, 分辨率, 结果 and 失败原因 of every data row become empty; 验证时间 and
    // the text colours stay.
    void ClearVerification();
    // "导出全部结果": the header and every data row as CSV (GBK, CR LF, fields quoted where they
    // hold a comma, a quote or a line break) into "校验结果.csv" beside the failure list, with
    // that export's messages.
    void ExportAllResults();
    // "移动失败文件…": asks for a folder, then once for confirmation with the number of files, and
    // moves the file of every row whose 结果 is "失败" into it, never over another file (a taken
    // name gets " (2)", " (3)"... before its extension), on a thread of its own while the window
    // answers. A moved row's 文件路径 and 文件名 show the new place; a file that cannot be moved
    // stays where it was. A message counts both. Deletes nothing, and leaves hidden and system
    // files (desktop.ini, Thumbs.db) where they are, saying how many. Ignored during any run; it
    // is one itself, so no other begins and the grid's rows are kept while it moves.
    void MoveFailedFiles();
    // "修复不合格照片…" (grey unless the last verification checked rules, rules are set and a row
    // failed; grey during any run): asks for a folder, then repairs the file of every row whose
    // 结果 is "失败" to the rules (RepairTask.h: its size, aspect, KB window and DPI) into it on the
    // pool, under its own name made ".jpg", never over another file. "停止" or Esc stops it. At
    // its end one message counts the files repaired and names those that could not be, and the
    // folder is scanned and verified as "选择" and "验证图片" would, with the same rules.
    void RepairFailedPhotos();

    // Rows. A click on a column's header: the rows sorted by that column, a second click on it
    // reverses. 编号 and 分辨率 (width × height) sort as numbers, the others as text in the
    // user's locale; equal keys keep their order. Each row keeps its 编号, so 编号 gives the
    // scan's order back. The current cell stays on its record.
    void SortRecords(int column);
    // A double click on a row: its file shown selected in its folder.
    void ShowRecordInFolder();
    // Ctrl+C: the current row's cells as one line separated by tabs.
    void CopySelectedRecord();

    RecordGrid& Grid() const { return *grid_; }
    HMENU ParameterMenu() const { return parameterMenu_.Handle(); }

    // The page is going: the grid takes no more drops.
    void OnWindowDestroyed() override;

private:
    // The one rule while a verification or the move of the failed files works on the grid's rows:
    // nothing may change which file a row holds (a scan, a drop, a sort) or make rows pending
    // again (a clear), as the run's tasks and the moves go by row number. True while it works.
    bool GridChangesRefused() const;
    // Shows scanFolder_ in the path box and lists its files afresh.
    void ScanChosenFolder();
    // The repair's end: its message, then the folder it wrote verified.
    void FinishRepair(const RepairRun::Summary& summary, RunOwner::Claim claim, const std::string& folder);

    PageHost& host_;
    const SourceListHandOver cropList_;
    // The page's controls, looked up once.
    RecordGrid* const grid_;
    const HWND pathEdit_, countEdit_, statusLabel_, resultLabel_;
    const HWND threadsEdit_, limitCheck_, maxWidthEdit_, maxHeightEdit_, verifyButton_, rulesButton_;
    const HWND numberEdit_, previewPanel_, nameLabel_, resolutionLabel_;
    PopupMenu parameterMenu_;
    std::string scanFolder_;
    // The column the rows were last sorted by (-1: the scan's order) and its direction.
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    RulesChoice rules_;
    // Whether the last verification began with a rule set: only then do its failures name rules a
    // repair can meet.
    bool lastVerificationHadRules_ = false;
    // What the run's tasks share; each task holds a share of it, so it outlives the page for them.
    const std::shared_ptr<VerifyRunShared> shared_;
    // The run under way, if any; one that has ended is kept until the next begins, as its last
    // step may still be on the stack when it tells the page.
    std::unique_ptr<VerificationRun> verification_, finishedVerification_;
    std::unique_ptr<FailedFilesMove> move_, finishedMove_;
    std::unique_ptr<RepairRun> repair_, finishedRepair_;
};

// Data rows whose 状态 is empty.
int CountPendingRecords(const GridModel& model);
// "成功：N 失败：M" over every data row; an empty 结果 counts as a failure.
std::string TallyResults(const GridModel& model);
// "成功：N 失败：M" over the rows done: the run's counts while it goes and after a stop.
std::string CountDoneResults(const GridModel& model);
// The grid keeps count of the rows whose 结果 is "成功" and "失败", in this order.
enum : size_t { kTallySucceeded, kTallyFailed };
// The placeholder's PNG bytes carried in the program; empty when the module has none.
std::string PlaceholderPictureBytes();
// The program's folder followed by "\tmp.jpg".
std::string PlaceholderFilePath();
