#include "CropPageFixture.h"
#include "verify/RecordGrid.h"
#include "concurrency/MemoryBudget.h"
#include "concurrency/ProcessHelper.h"
#include "ResizePictures.h"
#include "../support/FileDrops.h"
#include "../support/PopupMenuDriver.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {
using croptest::BmpBytes;
using croptest::CropPageTest;
using croptest::Pump;
using croptest::TempFolder;
using croptest::TextOf;

using testsupport::EnumeratedFiles;

class SourceListTest : public CropPageTest {};

TEST_F(SourceListTest, ScanListsEveryFileOfTheFolderInEnumerationOrderButNoFolder) {
    TempFolder folder("scan");
    struct Picture {
        const char* name;
        int width, height;
    };
    const Picture pictures[] = {{"a.bmp", 3, 2}, {"图片.jpg", 5, 4}, {"c.bmp", 7, 1}};
    for (const Picture& p : pictures) folder.File(p.name, BmpBytes(p.width, p.height));
    folder.File("notes.txt", "no picture here");
    folder.Folder("sub");
    folder.Folder("hidden", FILE_ATTRIBUTE_HIDDEN);
    folder.Folder("readonly", FILE_ATTRIBUTE_READONLY);
    folder.Folder("archived", FILE_ATTRIBUTE_ARCHIVE);
    folder.File("sub\\inner.bmp", BmpBytes(2, 2));
    folder.File("hidden\\inner2.bmp", BmpBytes(2, 2));

    SetWindowTextA(C(编辑框_裁剪文件路径), "old");
    folderAnswer = folder.Path();
    Click(按钮_选择图片路径);

    ASSERT_EQ(browserTitles, std::vector<std::string>{"选择目标目录"});
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), folder.Path());
    const std::vector<std::string> files = EnumeratedFiles(folder.Path());
    ASSERT_EQ(files.size(), 4u);
    ASSERT_EQ(Rows(), 4);
    for (int row = 0; row < 4; ++row) {
        const std::string& name = files[row];
        SCOPED_TRACE(name);
        std::string resolution = "0*0";
        for (const Picture& p : pictures) {
            if (name == p.name) resolution = std::to_string(p.width) + "*" + std::to_string(p.height);
        }
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::序号), std::to_string(row + 1));
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::图片路径), folder.Path() + "\\" + name);
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::名称), name);
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::分辨率), resolution);
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::状态), "");
    }
    EXPECT_EQ(Model().FindRowByCell("notes.txt", SourceImageRow::名称), Model().FindRowByCell("0*0", 3));
}

// A file that holds another picture's path is no picture: the other file is never opened.
TEST_F(SourceListTest, AFileHoldingAnotherPicturesPathIsListedAsNoPicture) {
    TempFolder folder("pointer");
    const std::string real = folder.File("real.bmp", BmpBytes(7, 3));
    folder.File("pointer.jpg", real);
    folderAnswer = folder.Path();
    Click(按钮_选择图片路径);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(SourceCell(List(), Model().FindRowByCell("pointer.jpg", SourceImageRow::名称), SourceImageRow::分辨率),
              "0*0");
    EXPECT_EQ(SourceCell(List(), Model().FindRowByCell("real.bmp", SourceImageRow::名称), SourceImageRow::分辨率),
              "7*3");
}

TEST_F(SourceListTest, TheScannedRowsArePaintedAndLaterRowsToo) {
    TempFolder folder("painted");
    for (int i = 0; i < 30; ++i) folder.File("picture" + std::to_string(i) + ".bmp", BmpBytes(3, 2));
    folderAnswer = folder.Path();
    Click(按钮_选择图片路径);
    ASSERT_EQ(Rows(), 30);
    // Dark text pixels in a row's 名称 cell, as painted on the screen.
    auto darkPixelsOfRow = [&](int row) {
        UpdateWindow(List());
        RECT cell = {};
        cell.top = SourceImageRow::名称;
        cell.left = LVIR_LABEL;
        SendMessageA(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
        HDC dc = GetDC(List());
        int dark = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) dark += GetRValue(GetPixel(dc, x, y)) < 100;
        ReleaseDC(List(), dc);
        return dark;
    };
    EXPECT_GT(darkPixelsOfRow(0), 10) << "the first scanned row";
    EXPECT_GT(darkPixelsOfRow(2), 10) << "the third scanned row";
    Model().SetCell(1, SourceImageRow::名称, "新名称");
    EXPECT_GT(darkPixelsOfRow(1), 10) << "the list redraws after the scan";
}

TEST_F(SourceListTest, ScanAddsTheBackslashOnlyWhenTheFolderLacksOne) {
    // "淺" ends in the byte 0x5C in GBK: a folder so named still lacks its backslash.
    TempFolder root("slash");
    const std::string plain = root.Folder("plain");
    const std::string trailByte = root.Folder("淺");
    for (const std::string& folder : {plain, trailByte}) {
        HANDLE file = CreateFileA((folder + "\\p.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::string bytes = BmpBytes(4, 3);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    for (const std::string& answer : {plain, plain + "\\", trailByte}) {
        SCOPED_TRACE(answer);
        folderAnswer = answer;
        Click(按钮_选择图片路径);
        const std::string expectedFolder = answer.back() == '\\' && answer != trailByte ? answer : answer + "\\";
        ASSERT_EQ(Rows(), 1);
        EXPECT_EQ(SourceCell(List(), 0, SourceImageRow::图片路径), expectedFolder + "p.bmp");
        EXPECT_EQ(SourceCell(List(), 0, SourceImageRow::分辨率), "4*3");
    }
}

// GDI+ under Wine reads past the end of the memory it measures for such a file; scanned again and
// again, the folder must list it as 0*0 every time.
TEST_F(SourceListTest, AShortJpegWithABogusSegmentLengthIsListedAsNothingScanAfterScan) {
    TempFolder folder("bogus");
    folder.File("bogus.jpg", std::string("\xFF\xD8\xFF\xE0\xFF\xFF"
                                         "JFIF\0\x01\x01\0\0\x01\0\x01\0\0",
                                         20));
    folder.File("p.bmp", BmpBytes(4, 3));
    folderAnswer = folder.Path();
    for (int scan = 0; scan < 15; ++scan) {
        SCOPED_TRACE(scan);
        Click(按钮_选择图片路径);
        ASSERT_EQ(Rows(), 2);
        const int bogus = Model().FindRowByCell("bogus.jpg", SourceImageRow::名称);
        ASSERT_GE(bogus, 0);
        EXPECT_EQ(SourceCell(List(), bogus, SourceImageRow::分辨率), "0*0");
        EXPECT_EQ(SourceCell(List(), 1 - bogus, SourceImageRow::分辨率), "4*3");
    }
}

// A file is listed whatever its attributes: one whose archive bit a backup tool cleared has only
// FILE_ATTRIBUTE_NORMAL left. Wine reports the archive bit on every file, so the attributes
// themselves are tried too.
TEST(FolderEntries, AFileIsListedWhateverItsAttributesAFolderNever) {
    struct Case {
        unsigned long attributes;
        bool listed;
    };
    const Case cases[] = {
        {FILE_ATTRIBUTE_NORMAL, true},
        {FILE_ATTRIBUTE_TEMPORARY, true},
        {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_OFFLINE, true},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
        {FILE_ATTRIBUTE_ARCHIVE, true},
        {FILE_ATTRIBUTE_DIRECTORY, false},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, false},
        {INVALID_FILE_ATTRIBUTES, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsListedFolderEntry(c.attributes), c.listed) << std::hex << c.attributes;
}

TEST_F(SourceListTest, AFileWithNoneOfTheUsualAttributesIsListedOnBothPages) {
    TempFolder folder("normal");
    const std::string plain = folder.File("plain.bmp", BmpBytes(2, 2));
    const std::string hidden = folder.File("hidden.bmp", BmpBytes(3, 2));
    ASSERT_TRUE(SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    folder.Folder("sub", FILE_ATTRIBUTE_NORMAL);
    folderAnswer = folder.Path();
    Click(按钮_选择图片路径);
    std::vector<std::string> names = Column(SourceImageRow::名称);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"hidden.bmp", "plain.bmp"}));
    window->SelectPage(TabPage::Verify);
    Click(按钮_选择);
    RecordGrid& grid = *RecordGrid::FromWindow(C(高级表格1));
    EXPECT_EQ(grid.RowCount(), 3) << "the verification page lists both as well";
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SourceListTest, ScanningAgainOrCancellingEmptiesTheListFirst) {
    TempFolder first("first"), second("second");
    for (const char* name : {"1.bmp", "2.bmp", "3.bmp"}) first.File(name, BmpBytes(1, 1));
    second.File("only.bmp", BmpBytes(2, 1));
    folderAnswer = first.Path();
    Click(按钮_选择图片路径);
    ASSERT_EQ(Rows(), 3);
    Model().SetCell(0, SourceImageRow::状态, "修改成功");

    folderAnswer = second.Path();
    Click(按钮_选择图片路径);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Column(SourceImageRow::序号), std::vector<std::string>{"1"});
    EXPECT_EQ(Column(SourceImageRow::状态), std::vector<std::string>{""}) << "a new scan starts unmarked";

    folderAnswer.clear();
    Click(按钮_选择图片路径);
    EXPECT_EQ(Rows(), 0) << "a cancelled browser still empties the list";
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), second.Path()) << "and keeps the path shown";
    EXPECT_EQ(browserTitles.size(), 3u);
}

TEST_F(SourceListTest, SingleFilesAreAppendedAfterTheRowsThere) {
    TempFolder folder("single");
    folder.File("scanned.bmp", BmpBytes(1, 1));
    const std::string first = folder.File("one.bmp", BmpBytes(6, 2));
    const std::string second = folder.File("two.jpg", "not really a picture");
    folderAnswer = folder.Path();
    Click(按钮_选择图片路径);
    ASSERT_EQ(Rows(), 3);

    AddSingle(first);
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), first);
    AddSingle(second);
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), second);

    ASSERT_EQ(fileFilters, (std::vector<std::string>{"*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg;*.bmp",
                                                     "*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg;*.bmp"}));
    ASSERT_EQ(Rows(), 5);
    EXPECT_EQ(Column(SourceImageRow::序号), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(SourceCell(List(), 3, SourceImageRow::图片路径), first);
    EXPECT_EQ(SourceCell(List(), 3, SourceImageRow::名称), "one.bmp");
    EXPECT_EQ(SourceCell(List(), 3, SourceImageRow::分辨率), "6*2");
    EXPECT_EQ(SourceCell(List(), 4, SourceImageRow::名称), "two.jpg");
    EXPECT_EQ(SourceCell(List(), 4, SourceImageRow::分辨率), "0*0");
    EXPECT_EQ(SourceCell(List(), 4, SourceImageRow::状态), "");
}

// Files and folders dropped onto the list through its real OLE drop target: each file appended as
// "单个处理" appends one, each folder as the files directly inside it in the scan's order, after
// the rows there; names the code page cannot spell left out.
class ListDropTest : public SourceListTest {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    static void TearDownTestSuite() { OleUninitialize(); }
};

TEST_F(ListDropTest, FilesAndFoldersAreAppendedInTheOrderDropped) {
    TempFolder folder("list-drop"), inner("list-drop-folder");
    const std::string kept = folder.File("kept.bmp", BmpBytes(1, 1));
    AddSingle(kept);
    const std::string first = folder.File("first.bmp", BmpBytes(6, 2));
    const std::string last = folder.File("last.jpg", "not really a picture");
    inner.File("a.bmp", BmpBytes(3, 4));
    inner.File("b.txt", "b");
    inner.Folder("sub");
    const std::vector<std::string> innerFiles = EnumeratedFiles(inner.Path());
    ASSERT_EQ(innerFiles.size(), 2u);
    const std::wstring wideFolder(folder.Path().begin(), folder.Path().end());
    const std::wstring thai = wideFolder + L"\\\u0E01\u0E02.bmp";
    HANDLE file = CreateFileW(thai.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    auto wide = [](const std::string& path) { return std::wstring(path.begin(), path.end()); };
    testsupport::FileListData data(std::vector<std::wstring>{wide(first), thai, wide(inner.Path()), wide(last),
                                                             wide(folder.Path() + "\\gone.bmp")});
    TheFileBudget().TakePeakHeld();
    ASSERT_TRUE(testsupport::DropOnto(List(), data));
    EXPECT_EQ(Rows(), 1) << "the drop is handed on once it has returned";
    Pump();
    ASSERT_TRUE(WaitWhileBusy());
    // Measured as the scan measures, each file read within the budget, not on the window thread.
    EXPECT_GE(TheFileBudget().TakePeakHeld(), BmpBytes(6, 2).size());

    std::vector<std::string> expected = {kept, first};
    for (const std::string& name : innerFiles) expected.push_back(inner.Path() + "\\" + name);
    expected.push_back(last);
    EXPECT_EQ(Column(SourceImageRow::图片路径), expected);
    EXPECT_EQ(Column(SourceImageRow::序号), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(SourceCell(List(), 1, SourceImageRow::名称), "first.bmp");
    EXPECT_EQ(SourceCell(List(), 1, SourceImageRow::分辨率), "6*2");
    for (int row = 2; row < 4; ++row) {
        const bool picture = SourceCell(List(), row, SourceImageRow::名称) == "a.bmp";
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::分辨率), picture ? "3*4" : "0*0");
    }
    EXPECT_EQ(SourceCell(List(), 4, SourceImageRow::分辨率), "0*0");
    EXPECT_EQ(Column(SourceImageRow::状态), std::vector<std::string>(5, ""));
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), last);
    EXPECT_EQ(fileFilters.size(), 1u) << "a drop opens no dialog";
}

// While a scan measures its files, the window answers: a timer the scan's waits dispatch deletes
// a row, and later starts a second scan. Every row left gets its own file's 分辨率.
struct ScanWatch {
    CropPage* page = nullptr;
    HWND list = nullptr;
    int ticks = 0;
    int rowsAtFirstTick = 0;
    bool secondScan = false;
    HWND scanButton = nullptr;
};
ScanWatch g_scan;

void CALLBACK DuringScan(HWND, UINT, UINT_PTR, DWORD) {
    ScanWatch& w = g_scan;
    if (++w.ticks != 1) return;
    w.rowsAtFirstTick = SourceRowCount(w.list);
    // The user deletes the second row while the rest are measured.
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(w.list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
    w.page->DeleteSelectedRow();
    if (w.secondScan) PostMessageA(w.scanButton, BM_CLICK, 0, 0);
}

class ScanWhileAnsweringTest : public SourceListTest {
protected:
    void ScanWatched(const std::string& folder, bool secondScan) {
        g_scan = ScanWatch();
        g_scan.page = &window->Crop();
        g_scan.list = List();
        g_scan.secondScan = secondScan;
        g_scan.scanButton = C(按钮_选择图片路径);
        folderAnswer = folder;
        SetTimer(window->Handle(), 79, 1, &DuringScan);
        Click(按钮_选择图片路径);
        KillTimer(window->Handle(), 79);
    }
    // Each row's 分辨率 is what one measure of its file gives.
    void ExpectEachRowMeasured() {
        for (int row = 0; row < Rows(); ++row) {
            const std::string path = SourceCell(List(), row, SourceImageRow::图片路径);
            EXPECT_EQ(SourceCell(List(), row, SourceImageRow::分辨率), ResolutionOfFile(path)) << path;
        }
    }
};

TEST_F(ScanWhileAnsweringTest, RowsDeletedWhileMeasuringLeaveTheOthersTheirOwnResolution) {
    TempFolder photos("measuring");
    for (int i = 0; i < 12; ++i) {
        // Large enough that measuring them takes far longer than the timer's first tick.
        photos.File("p" + std::to_string(i) + ".jpg", resizetest::PhotoJpeg(1200 + 40 * i, 900, i));
    }
    photos.File("notes.txt", "not a picture");
    const uint64_t trims = TrimWorkingSetCalls();
    ScanWatched(photos.Path(), false);
    EXPECT_EQ(TrimWorkingSetCalls() - trims, 1u) << "trimmed once for the scan, not for each file";
    EXPECT_GT(g_scan.ticks, 0) << "the window answered its timer during the scan";
    EXPECT_EQ(g_scan.rowsAtFirstTick, 13) << "every file is listed before it is measured";
    ASSERT_EQ(Rows(), 12);
    std::vector<std::string> expected;
    for (const std::string& name : EnumeratedFiles(photos.Path())) expected.push_back(photos.Path() + "\\" + name);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Column(SourceImageRow::图片路径), expected);
    ExpectEachRowMeasured();
    const std::vector<std::string> sizes = Column(SourceImageRow::分辨率);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), ""), 0);
}

TEST_F(ScanWhileAnsweringTest, ASecondScanWhileTheFirstMeasuresReplacesIt) {
    TempFolder first("measuring-first"), second("measuring-second");
    for (int i = 0; i < 12; ++i) first.File("a" + std::to_string(i) + ".jpg", resizetest::PhotoJpeg(1600, 1200, i));
    second.File("b.bmp", croptest::BmpBytes(7, 3));
    second.File("c.txt", "c");
    // The second scan's browser answers with the second folder.
    SetFolderBrowserAnswer([&](const std::string& title) {
        browserTitles.push_back(title);
        return browserTitles.size() == 1 ? first.Path() : second.Path();
    });
    g_scan = ScanWatch();
    g_scan.page = &window->Crop();
    g_scan.list = List();
    g_scan.secondScan = true;
    g_scan.scanButton = C(按钮_选择图片路径);
    SetTimer(window->Handle(), 79, 1, &DuringScan);
    Click(按钮_选择图片路径);
    KillTimer(window->Handle(), 79);
    Pump();
    EXPECT_EQ(browserTitles.size(), 2u);
    std::vector<std::string> expected;
    for (const std::string& name : EnumeratedFiles(second.Path())) expected.push_back(second.Path() + "\\" + name);
    EXPECT_EQ(Column(SourceImageRow::图片路径), expected);
    ExpectEachRowMeasured();
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), second.Path());
}

TEST_F(SourceListTest, ACancelledFileDialogChangesNothing) {
    TempFolder folder("cancel");
    const std::string file = folder.File("kept.bmp", BmpBytes(2, 3));
    AddSingle(file);
    Model().SetCell(0, SourceImageRow::状态, "正在执行");
    Select(0);

    AddSingle("");
    EXPECT_EQ(fileFilters.size(), 2u) << "the dialog was shown";
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(SourceCell(List(), 0, SourceImageRow::图片路径), file);
    EXPECT_EQ(SourceCell(List(), 0, SourceImageRow::分辨率), "2*3");
    EXPECT_EQ(SourceCell(List(), 0, SourceImageRow::状态), "正在执行");
    EXPECT_EQ(SelectedSourceRow(List()), 0);
    EXPECT_EQ(TextOf(C(编辑框_裁剪文件路径)), file);
}

TEST_F(SourceListTest, NumbersAreNeverRewritten) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        window->Crop().AppendSourceRow(std::string("C:\\") + name, name, "0*0");
    Select(1);
    SendMessageA(window->Handle(), WM_COMMAND, 菜单_删除选中, 0);
    Pump();
    EXPECT_EQ(Column(SourceImageRow::名称), (std::vector<std::string>{"a.bmp", "c.bmp"}));
    EXPECT_EQ(window->Crop().AppendSourceRow("C:\\d.bmp", "d.bmp", "1*1"), 2);
    EXPECT_EQ(Column(SourceImageRow::序号), (std::vector<std::string>{"1", "3", "3"}));
    EXPECT_EQ(Column(SourceImageRow::分辨率), (std::vector<std::string>{"0*0", "0*0", "1*1"}));
}

// Common controls 6 answer LVM_GETITEMTEXTA with the text's length in characters, not bytes, as
// Wine's list view does not: a subclass gives that answer, and GBK texts still read back whole.
LRESULT CALLBACK CountCharacters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (message != LVM_GETITEMTEXTA) return result;
    const LVITEMA* item = reinterpret_cast<const LVITEMA*>(lParam);
    return MultiByteToWideChar(936, 0, item->pszText, static_cast<int>(std::strlen(item->pszText)), nullptr, 0);
}

TEST_F(SourceListTest, CellsReadBackWholeWhenTheListCountsCharacters) {
    ASSERT_TRUE(SetWindowSubclass(List(), &CountCharacters, 1, 0));
    const std::string path = "C:\\照片\\证件照.jpg";
    const int row = window->Crop().AppendSourceRow(path, "证件照.jpg", "0*0");
    EXPECT_EQ(SourceCell(List(), row, SourceImageRow::图片路径), path);
    EXPECT_EQ(SourceCell(List(), row, SourceImageRow::名称), "证件照.jpg");
    RemoveWindowSubclass(List(), &CountCharacters, 1);
}

TEST_F(SourceListTest, LongCellsReadBackWhole) {
    // Lengths around the first read's buffer, with a double-byte character across its end.
    for (size_t length : {255u, 257u, 258u, 259u, 260u, 600u}) {
        std::string path = "C:\\" + std::string(length - 7, 'x');
        path.insert(path.size() - 2, "图");
        const int row = window->Crop().AppendSourceRow(path, "n", "0*0");
        EXPECT_EQ(SourceCell(List(), row, SourceImageRow::图片路径), path) << length;
    }
}

// The pop-up menu is modal: a timer looks at it while it is shown, then picks an item with the
// keyboard (or closes it).
class ListMenuTest : public CropPageTest {
protected:
    struct Seen {
        bool shown = false;
        POINT at = {};
        UINT selectedState = 0;
        UINT allState = 0;
    };

    // Right-clicks the list at a point of its client area and answers the menu with the keys.
    Seen RightClick(POINT at, std::vector<WPARAM> keys) {
        HWND list = C(超级列表框1);
        const testsupport::PopupSeen popup = testsupport::PopupMenuDriver::RightClick(
            list, at, window->Crop().CropMenu(), {菜单_删除选中, 菜单_删除全部}, std::move(keys));
        Pump();
        POINT screen = at;
        ClientToScreen(list, &screen);
        EXPECT_EQ(screen.x, popup.at.x);
        EXPECT_EQ(screen.y, popup.at.y);
        if (popup.states.size() != 2) return {popup.shown, popup.at, 0, 0};
        return {popup.shown, popup.at, popup.states[0], popup.states[1]};
    }
    POINT OnRow(int row) {
        RECT rect = {};
        rect.left = LVIR_LABEL;
        SendMessageA(C(超级列表框1), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        return {rect.left + 10, (rect.top + rect.bottom) / 2};
    }
    POINT BelowRows() {
        RECT client;
        GetClientRect(C(超级列表框1), &client);
        return {client.right / 2, client.bottom - 8};
    }
};

TEST_F(ListMenuTest, DeleteSelectedIsGreyWithoutASelection) {
    for (const char* name : {"a.bmp", "b.bmp"}) window->Crop().AppendSourceRow(std::string("C:\\") + name, name, "0*0");
    struct Case {
        const char* what;
        bool onRow;
        bool selectedGrey;
    };
    const Case cases[] = {{"on a row, which selects it", true, false},
                          {"below the rows, which deselects", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen seen = RightClick(c.onRow ? OnRow(1) : BelowRows(), {VK_ESCAPE});
        ASSERT_TRUE(seen.shown) << "the menu 裁剪 was shown";
        EXPECT_EQ((seen.selectedState & MF_GRAYED) != 0, c.selectedGrey);
        EXPECT_EQ(seen.allState & (MF_GRAYED | MF_DISABLED), 0u);
        EXPECT_EQ(SelectedSourceRow(List()), c.onRow ? 1 : -1);
        EXPECT_EQ(Rows(), 2) << "escape chose nothing";
    }
}

TEST_F(ListMenuTest, ChoosingAnItemDeletesRows) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        window->Crop().AppendSourceRow(std::string("C:\\") + name, name, "0*0");

    Seen seen = RightClick(OnRow(1), {VK_DOWN, VK_RETURN});  // "删除选中"
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(Column(SourceImageRow::序号), (std::vector<std::string>{"1", "3"}));

    seen = RightClick(BelowRows(), {VK_DOWN, VK_RETURN});  // grey "删除选中": nothing happens
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(Rows(), 2);

    seen = RightClick(BelowRows(), {VK_UP, VK_RETURN});  // "删除全部" works without a selection
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SourceListTest, ClearingMarksEmptiesEveryStatus) {
    const char* marks[] = {"修改成功", "正在执行", "", "修改成功"};
    for (const char* mark : marks) {
        const int row = window->Crop().AppendSourceRow("C:\\x.bmp", "x.bmp", "0*0");
        Model().SetCell(row, SourceImageRow::状态, mark);
    }
    EXPECT_EQ(CountPendingRows(Model()), 1);
    Click(按钮_清除标识);
    EXPECT_EQ(Column(SourceImageRow::状态), std::vector<std::string>(4, ""));
    EXPECT_EQ(CountPendingRows(Model()), 4);
    EXPECT_EQ(Column(SourceImageRow::名称), std::vector<std::string>(4, "x.bmp")) << "only 状态 is touched";
}

TEST_F(SourceListTest, FindRowByCellMatchesExactlyFromTheFirstRowGiven) {
    struct Row {
        const char* name;
        const char* mark;
    };
    const Row rows[] = {{"a.bmp", "修改成功"}, {"B.bmp", "正在执行"}, {"c.bmp", ""}, {"a.bmp", ""}};
    for (const Row& r : rows) {
        const int row = window->Crop().AppendSourceRow(std::string("C:\\") + r.name, r.name, "0*0");
        Model().SetCell(row, SourceImageRow::状态, r.mark);
    }
    struct Case {
        const char* text;
        int column;
        int first;
        int want;
    };
    const Case cases[] = {
        {"", 4, 0, 2},          {"", 4, 3, 3},         {"", 4, 4, -1},     {"", 4, -5, 2},     {"修改成功", 4, 0, 0},
        {"修改成功", 4, 1, -1}, {"正在执行", 4, 0, 1}, {"修改", 4, 0, -1}, {"a.bmp", 2, 1, 3}, {"b.bmp", 2, 0, -1},
        {"B.bmp", 2, 0, 1},     {"3", 0, 0, 2},        {"", 5, 0, -1},     {"", -1, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model().FindRowByCell(c.text, c.column, c.first), c.want)
            << '"' << c.text << "\" column " << c.column << " from " << c.first;
    }
    EXPECT_EQ(Model().FindRowByCell("", SourceImageRow::状态), 2) << "the first row looked at is 0 by default";
}

TEST(LastPathPart, IsTheTextAfterTheLastBackslash) {
    struct Case {
        const char* path;
        const char* want;
    };
    const Case cases[] = {
        {"D:\\pics\\a.jpg", "a.jpg"}, {"a.jpg", "a.jpg"},   {"", ""},
        {"D:\\pics\\", ""},           {"\\x", "x"},         {"D:\\淺\\b.jpg", "b.jpg"},
        {"D:\\dir\\淺", "淺"},        {"淺.jpg", "淺.jpg"}, {"C:\\图片\\新 建.bmp", "新 建.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(LastPathPart(c.path), c.want) << c.path;
}

// The rows as a model: ids that stay with their rows through deletions, the pending count kept as
// marks change, the first pending row found without looking at the rows before it.
TEST(SourceRows, IdsStayWithTheirRowsAndThePendingCountFollowsTheMarks) {
    SourceRows rows;
    std::vector<SourceRows::Change> changes;
    rows.AddListener([&changes](const SourceRows::Change& change) { changes.push_back(change); });
    std::vector<SourceRowId> ids;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) ids.push_back(rows.Append(name, name, ""));
    const std::vector<SourceRowId> more = rows.AppendMany({{"e.bmp", "e.bmp"}, {"f.bmp", "f.bmp"}});
    ids.insert(ids.end(), more.begin(), more.end());
    ASSERT_EQ(rows.Count(), 6);
    EXPECT_EQ(changes.size(), 5u) << "four single rows and one batch";
    EXPECT_EQ(rows.Cell(5, SourceImageRow::序号), "6");
    EXPECT_EQ(rows.PendingCount(), 6);
    EXPECT_EQ(rows.FirstPending(), 0);

    rows.SetCell(0, SourceImageRow::状态, "修改成功");
    rows.SetCell(1, SourceImageRow::状态, "正在执行");
    EXPECT_EQ(rows.PendingCount(), 4);
    EXPECT_EQ(rows.FirstPending(), 2);
    rows.Delete(1);
    EXPECT_EQ(rows.IndexOf(ids[1]), -1) << "a deleted row's id finds nothing";
    EXPECT_EQ(rows.IndexOf(ids[0]), 0);
    EXPECT_EQ(rows.IndexOf(ids[5]), 4) << "later rows are found where they moved";
    EXPECT_EQ(rows.Cell(4, SourceImageRow::序号), "6") << "numbers are never rewritten";
    EXPECT_EQ(rows.PendingCount(), 4);
    EXPECT_EQ(rows.FirstPending(), 1);
    rows.SetCell(rows.IndexOf(ids[2]), SourceImageRow::状态, "修改成功");
    EXPECT_EQ(rows.FirstPending(), 2);
    rows.SetCell(0, SourceImageRow::状态, "");  // pending again, above where the search stood
    EXPECT_EQ(rows.FirstPending(), 0);
    rows.ClearStatusMarks();
    EXPECT_EQ(rows.PendingCount(), 5);
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.PendingCount(), 0);
    EXPECT_EQ(rows.FirstPending(), -1);
    EXPECT_EQ(rows.IndexOf(ids[0]), -1);
    EXPECT_EQ(rows.Cell(0, SourceImageRow::名称), "") << "a row that is not there reads empty";
    EXPECT_EQ(rows.Append("g.bmp", "g.bmp", "1*1"), ids.back() + 1) << "ids are never given twice";
}

}  // namespace
