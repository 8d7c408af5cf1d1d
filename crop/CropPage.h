#pragma once
// The page "裁剪图片": its controls, its state and its handlers, named as the page's parts name
// them. One class over one file per topic:
//   CropPage.cpp        the controls' events to their handlers
//   CropPageList.cpp    the source list 超级列表框1: the folder, a single file, drops, its menu
//                       "裁剪", marks, and the measuring of listed files
//   CropPageView.cpp    the crop view 动画框1: loading, zooming, turning, dragging, dropping
//   CropPageSave.cpp    "存放路径" and "裁剪图片"
//   CropPageResize.cpp  the group "批量修改分辨率" (its run and tasks: crop/resize/)
//   CropPageOutput.cpp  the output choice both write with: BMP, or JPEG within a size at a DPI,
//                       and the photo preset that frames the view and fixes size and file
//   CropPageFace.cpp    "自动" and "加载时自动定位": the view's picture placed by its face
//   CropPageBatch.cpp   "批量裁剪" (its run and tasks: crop/batch/)
// The view control itself is crop/view/; the list's rows are the model rows_ (crop/SourceRows.h),
// which the list view shows.
//
// Threads: everything here runs on the window thread, and no handler dispatches messages (a
// message box, a dialog or the menu aside): the batch resize, the batch crop, the measuring of
// listed files, a face search and a source that will not be deleted at once are objects that go
// on as their work reports or their timer ticks, while the handlers return. The resize's tasks
// touch what the run hands them (crop/resize/ResizeTask.h) and the settings board, which they hold
// a share of; the batch crop's the same (crop/batch/BatchCropTask.h); never the page. A face
// search's thread holds its own copy of the picture and its job record, and posts its end to the
// page's message window only while the page has not given the job up (CropPageFace.cpp).
#include "concurrency/MessageWindow.h"
#include "crop/CropControls.h"
#include "crop/OutputFormat.h"
#include "crop/PresetOutput.h"
#include "crop/ScanMeasure.h"
#include "crop/SourceList.h"
#include "crop/SourceRows.h"
#include "crop/FacePlacement.h"
#include "crop/batch/BatchCropRun.h"
#include "crop/resize/ResizeRun.h"
#include "ui/Page.h"
#include "ui/PopupMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CropView;
struct FaceFound;
class PageHost;
class ResizeSettingsBoard;
class SpritePicture;

// The crop view's variables.
struct CropViewState {
    int32_t spriteId = 0;
    bool dragging = false;
    int32_t dragMouseX = 0, dragMouseY = 0;
    int32_t dragSpriteX = 0, dragSpriteY = 0;
    int32_t zoomPermille = 1000;
    int32_t angleDegrees = 90;
    int32_t wheelRest = 0;  // the wheel's distance not yet a whole notch
    // The file whose decoded picture the view shows, as a row click loaded it; empty for the
    // placeholder, a file that did not decode and any drop. The save deletes only this file.
    std::string shownPath;
    // A picture the user loaded (a row or a drop) is shown, not the placeholder nor nothing.
    bool pictureLoaded = false;
    // Counts the pictures put into the view: a face search's result is for the picture it counted.
    uint64_t pictureSerial = 0;
};

// The crop view's first picture: the white 819 x 460 JPEG the program carries.
std::string CropViewPlaceholderBytes();

class CropPage final : public Page {
public:
    explicit CropPage(PageHost& host);
    ~CropPage() override;
    CropPage(const CropPage&) = delete;
    CropPage& operator=(const CropPage&) = delete;

    bool OnCommand(int id, int code) override;
    std::optional<LRESULT> OnNotify(const NMHDR& header) override;
    // Removes the view's sprite.
    void OnWindowDestroyed() override;

    // Source list. Appends a row (状态 empty); gives its index.
    int AppendSourceRow(const std::string& path, const std::string& name, const std::string& resolution);
    // Click on "选择图片路径": empties the list and lists every file of the chosen folder, in the
    // folder's order, at once; their 分辨率 follow as they are measured side by side, the window
    // answering meanwhile.
    void ChooseSourceFolder();
    // Click on "单个处理": appends one chosen picture to the list.
    void AddSingleFile();
    // Files and folders dropped onto the list, appended after the rows there; a folder gives the
    // files directly inside it, in the folder scan's order. The source box shows the last path.
    // Their 分辨率 are measured as the folder scan measures its files.
    void AddDroppedPaths(const std::vector<std::string>& paths);
    // Right click on the list: the menu "裁剪" at the cursor, "删除选中" grey without a selection.
    void ShowListMenu();
    void DeleteSelectedRow();
    // Every row, and the measuring of any still waiting for its 分辨率.
    void DeleteAllRows();
    // Click on "清除标识": every 状态 becomes empty.
    void ClearStatusMarks();
    const SourceRows& Rows() const { return rows_; }
    SourceRows& Rows() { return rows_; }
    // Whether listed files are still being measured, a batch resize or crop runs, a face is
    // searched for the view or a source waits to be deleted.
    bool Busy() const;

    // Crop view. Once the main window exists: the sprite with the placeholder, turned by 90, and
    // the drop target.
    void SetUpCropView();
    // Left click on 超级列表框1: the selected row's picture into 画板_裁剪图 and the view.
    void OpenSelectedInCropView();
    void ResetZoom();
    void ResetAngle();
    void ZoomIn();
    void ZoomOut();
    // One step in the wheel's direction per notch (120) the distance adds up to.
    void ZoomByWheel(int distance);
    void RotateQuarterTurn();
    // Click on "自动": the loaded picture placed by its face in the frame, as if the user had zoomed
    // and dragged it there (angle 0); the log says why not when no single face is found, and what
    // the zoom's limits held back. The search goes on off the window thread; its result is for the
    // picture it was made for only. Nothing without a loaded picture.
    void AutoPlace();
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    void EndDrag(int x, int y);
    // The dropped-file text: one path, or every path followed by CR LF.
    void LoadDroppedFile(const std::string& text);
    const CropViewState& ViewState() const { return viewState_; }

    // Save. Click on "存放路径": the folder browser; a chosen folder replaces the storage folder.
    void ChooseCropFolder();
    // Click on "裁剪图片": what the view shows into the storage folder, the source deleted when
    // that was asked for and is safe. The user never loses a picture here: the crop is written to
    // a temporary file and moved over its target only when complete, a failed write stops before
    // anything is deleted, the source is deleted only when the view shows the picture decoded
    // from it, and a crop is never written over its own source unless that source was to be
    // deleted anyway. A source that will not go at once is tried again every 5 ms for up to 2 s
    // while the window answers; the last message comes then.
    void SaveCrop();

    // Click on "批量裁剪": starts cropping every row whose 状态 is empty by its face into the
    // storage folder, as "自动" and "裁剪图片" would, and returns; never asks (a taken name takes the
    // first free "<name> (2).jpg"). During the run the button reads "停止" and a press (or Esc)
    // stops it. Ignored during another run.
    void StartBatchCrop();
    // What a crop writes: the view's frame (a preset's), or the whole view without one.
    ViewRect CropFrame() const;
    // Where a face goes in that frame.
    FaceTarget FaceTargetOf(const ViewRect& frame) const;

    // Batch resize. Click on "按比例": in proportional mode only the given side can be typed and
    // the choice of side is fixed; otherwise everything is open.
    void ToggleProportional();
    // Click on "▲": the folder browser titled "选择目标目录"; a chosen folder becomes the output
    // folder, a cancelled one changes nothing.
    void ChooseResizeFolder();
    // Click on "修改分辨率": starts resizing every row whose 状态 is empty into the output folder,
    // and returns. During the run the button reads "停止" and a press (or Esc) stops it: no
    // further row is handed out, the rows out are finished, the rest stay pending. Ignored during
    // another run.
    void StartBatchResize();

    // Output. A click on "BMP" or "JPEG": that one is chosen, the other not (they share their
    // parent with other controls, so the buttons do not group themselves), and the size limit and
    // the DPI can be typed only for JPEG.
    void ChooseOutputFormat(bool jpeg);
    // The choice as the controls stand: what the next save and the tasks that start next write.
    // A refused text of 编辑框_大小限制 reads as no limit here: the handlers refuse it first.
    OutputFormat ChosenOutput() const;
    // Why 编辑框_大小限制's text is refused, when it applies (JPEG chosen, or a sized preset); empty
    // when it is not refused.
    std::string SizeLimitRefusal() const;
    // A choice in 组合框_照片规格: the view's frame, and the output fields that apply.
    void ChoosePhotoPreset();
    // The chosen preset; nullptr for "不限".
    const imaging::PhotoPreset* ChosenPreset() const { return preset_; }
    // What the crop and the resize write under the chosen preset (the page's own choice without).
    PresetOutput ChosenPresetOutput() const;

    HMENU CropMenu() const { return cropMenu_.Handle(); }

private:
    LRESULT OnCropViewNotice(const NMHDR& header);
    // The list view asks for a cell's text (it keeps none of its own).
    void GiveCellText(NMHDR& header);
    // The model's change, shown by the list view.
    void ShowRowsChange(const SourceRows::Change& change);
    // The 分辨率 of listed rows, measured on the piece threads while the window answers, each
    // written into its row (by id) as it comes.
    void MeasureListedRows(std::vector<std::string> paths, std::vector<SourceRowId> ids);
    void OnTick();
    void TakeMeasures();
    // A source that would not go at once, tried again on each tick.
    void TryDeletingAgain();
    // The view's picture let go before a new one is read, so the two never take memory together.
    void ReleasePicture();
    void PlaceLoadedPicture(const std::string& path, const std::string& name, SpritePicture picture);
    void DrawOnCropPanel(const SpritePicture& picture);
    void ApplyZoom();
    void Log(const char* text);
    // The size limit and the DPI can be typed only where they apply.
    void EnableOutputFields();
    bool PresetSized() const;
    KilobyteWindow TypedKilobyteWindow() const;
    // A face search of the view's picture is wanted: started now, or when the one under way ends.
    void SearchFaceInView();
    void StartFaceSearch();
    void TakeFaceSearch();
    void PlaceByFace(const FaceFound& found, imaging::PictureSize upright);
    // A picture has been put into the view: placed by its face when the box says so.
    void PictureShown();
    void MarkHandCropped(const std::string& sourcePath);
    // Tasks read the group as it stands when each one starts: the board follows every change.
    void PublishResizeSettings();

    PageHost& host_;
    SourceRows rows_;
    // The page's controls, looked up once.
    const HWND list_, log_, sourceFolderEdit_, cropPanel_, viewWindow_;
    const HWND nameEdit_, sourcePathEdit_, storageEdit_, deleteCheck_;
    const HWND widthEdit_, heightEdit_, byWidthRadio_, byHeightRadio_, proportionalCheck_;
    const HWND resizeThreadsEdit_, resizeFolderEdit_, resizeButton_;
    const HWND bmpRadio_, jpegRadio_, sizeLimitEdit_, dpiEdit_, presetCombo_;
    const HWND autoPlaceCheck_, batchCropButton_;
    CropView* const view_;
    PopupMenu cropMenu_;
    CropViewState viewState_;
    const imaging::PhotoPreset* preset_ = nullptr;  // 组合框_照片规格; nullptr: "不限"
    // The group's settings for the tasks; each run's tasks hold a share of it.
    const std::shared_ptr<ResizeSettingsBoard> resizeSettings_;
    // The batch resize under way, if any; one that has ended is kept until the next begins, as
    // its last step may still be on the stack when it tells the page.
    std::unique_ptr<ResizeRun> resize_, finishedResize_;
    // The batch crop under way, if any, kept as the resize is.
    std::unique_ptr<BatchCropRun> batchCrop_, finishedBatchCrop_;
    // The face search under way, if any, and the picture (its serial) a later one is wanted for.
    struct FaceSearchJob;
    static constexpr UINT kFaceSearchEnded = WM_APP + 0x41;  // posted to ticks_ by the search's thread
    // After this the job's thread posts nothing: the page is going, or wants another picture.
    static void AbandonFaceSearch(const std::shared_ptr<FaceSearchJob>& job);
    std::shared_ptr<FaceSearchJob> faceSearch_;
    uint64_t faceSearchWanted_ = 0;
    // Files listed and still measured, each with the ids of its rows.
    struct Measuring {
        std::unique_ptr<ScanMeasure> measure;
        std::vector<SourceRowId> ids;
    };
    std::vector<Measuring> measuring_;
    // A crop's source that would not go at once.
    struct Deletion {
        std::string path;
        std::string renamed;  // what the messages add about the crop's name
        DWORD since = 0;
    };
    std::unique_ptr<Deletion> deletion_;
    // Its timer drives the measuring and the deletion while either goes on: the measured sizes go
    // into the rows, and a source that would not go is tried again, every 5 ms.
    MessageWindow ticks_;
    void StartTicks() { ticks_.StartTimer(1, 5); }
};
