#include "common/FileBytes.h"
#include "common/FolderFiles.h"
#include "verify/VerifyPage.h"
#include "verify/RecordGrid.h"

#include "../support/FileDrops.h"
#include "../support/WindowTestSupport.h"

#include <commctrl.h>

#include <algorithm>

namespace {
using testsupport::EnumeratedFiles;
using testsupport::TempFolder;
using testsupport::TextOf;

class FolderScanTest : public testsupport::MainWindowTest {
protected:
    RecordGrid& Grid() { return *RecordGrid::FromWindow(C(高级表格1)); }
};

TEST_F(FolderScanTest, ExactlyTheFilesBecomeNumberedRows) {
    TempFolder folder("scan");
    folder.File("a.jpg");
    folder.File("b.txt", "hello");
    folder.File("图片.png");
    folder.Folder("sub");
    folder.Folder("hidden", FILE_ATTRIBUTE_HIDDEN);
    folder.Folder("readonly", FILE_ATTRIBUTE_READONLY);
    folder.Folder("archived", FILE_ATTRIBUTE_ARCHIVE);
    folder.File("sub\\inner.jpg");
    // A file with no attribute but FILE_ATTRIBUTE_NORMAL is a file all the same.
    const std::string plain = folder.File("plain.dat");
    SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_NORMAL);

    folderAnswer = folder.Path();
    Click(按钮_选择);

    ASSERT_EQ(browserTitles.size(), 1u);
    EXPECT_EQ(browserTitles[0], "选择文件或文件夹");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(C(编辑框_路径)), folder.Path());
    EXPECT_EQ(window->Verify().ScanFolder(), folder.Path() + "\\");

    std::vector<std::string> expected = {"a.jpg", "b.txt", "图片.png", "plain.dat"};
    std::vector<std::string> listed;
    for (int row = 1; row < Grid().RowCount(); ++row) {
        SCOPED_TRACE(row);
        listed.push_back(Grid().CellText(row, 2));
        EXPECT_EQ(Grid().CellText(row, 0), std::to_string(row));
        EXPECT_EQ(Grid().CellText(row, 1), folder.Path() + "\\" + listed.back());
        for (int c = 3; c < 8; ++c) EXPECT_EQ(Grid().CellText(row, c), "");
    }
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // The rows keep the order in which the file system hands the names out.
    std::vector<std::string> inOrder;
    for (const std::string& name : EnumeratedFiles(folder.Path())) {
        if (std::count(expected.begin(), expected.end(), name)) inOrder.push_back(name);
    }
    EXPECT_EQ(listed, inOrder);
    EXPECT_EQ(TextOf(C(编辑框_记录数量)), std::to_string(expected.size()));
}

// A name the code page cannot spell comes out of the enumeration with "?" in it, a path nothing
// can open: both pages' scans pass it over alike.
TEST_F(FolderScanTest, BothPagesListTheSameFilesAndNoneThatCannotBeOpened) {
    TempFolder folder("spelling");
    folder.File("a.txt", "a");
    const std::wstring wideFolder(folder.Path().begin(), folder.Path().end());
    HANDLE thai = CreateFileW((wideFolder + L"\\\u0E01\u0E02.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(thai, INVALID_HANDLE_VALUE);
    CloseHandle(thai);
    ASSERT_EQ(EnumeratedFiles(folder.Path()).size(), 2u) << "the enumeration does hand out both";

    folderAnswer = folder.Path();
    Click(按钮_选择);
    ASSERT_EQ(Grid().RowCount(), 2) << "the verification page lists a.txt alone";
    EXPECT_EQ(Grid().CellText(1, 2), "a.txt");

    window->SelectPage(TabPage::Crop);
    Click(按钮_选择图片路径);
    ASSERT_EQ(SendMessageA(C(超级列表框1), LVM_GETITEMCOUNT, 0, 0), 1) << "so does the crop page";
}

// A file whose full path is longer than the ANSI calls take is listed on both pages and fails the
// verification saying why, instead of being left out unseen while the rest "pass".
TEST_F(FolderScanTest, AFileWhosePathIsTooLongIsListedAndFailsWithItsReason) {
    TempFolder top("long");
    std::string relative;
    while (top.Path().size() + relative.size() < 205) {
        relative += (relative.empty() ? "" : "\\") + std::string(30, 'd');
        top.Folder(relative);
    }
    const std::string deep = top.Path() + "\\" + relative;  // short enough to list
    const std::string longName = std::string(60, 'n') + ".jpg";
    ASSERT_GE((deep + "\\" + longName).size(), static_cast<size_t>(MAX_PATH));
    const std::wstring wide = L"\\\\?\\" + std::wstring(deep.begin(), deep.end()) + L"\\" +
                              std::wstring(longName.begin(), longName.end());
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(WriteWholeFile(deep + "\\a.txt", "short"));

    folderAnswer = deep;
    Click(按钮_选择);
    ASSERT_EQ(Grid().RowCount(), 3);
    Click(按钮_验证图片);
    for (int row = 1; row < 3; ++row) {
        const bool tooLong = Grid().CellText(row, 2) == longName;
        SCOPED_TRACE(Grid().CellText(row, 2));
        EXPECT_EQ(Grid().CellText(row, 5), "失败");
        EXPECT_EQ(Grid().CellText(row, 6), tooLong ? "路径过长" : "非图片文件，或者图片不存在");
    }
    EXPECT_EQ(TextOf(C(标签_验证结果)), "验证结果：成功：0 失败：2");

    window->SelectPage(TabPage::Crop);
    Click(按钮_选择图片路径);
    EXPECT_EQ(SendMessageA(C(超级列表框1), LVM_GETITEMCOUNT, 0, 0), 2) << "the crop page lists it too";
    DeleteFileW(wide.c_str());
}

TEST_F(FolderScanTest, ScanningAgainReplacesEveryRow) {
    TempFolder first("first"), second("second");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) first.File(name);
    second.File("only.bmp");
    folderAnswer = first.Path();
    Click(按钮_选择);
    ASSERT_EQ(Grid().RowCount(), 4);
    Grid().SetCellText(1, 3, "已完成");
    Grid().SetCellText(1, 5, "成功");

    folderAnswer = second.Path();
    Click(按钮_选择);
    ASSERT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().CellText(1, 2), "only.bmp");
    EXPECT_EQ(Grid().CellText(1, 3), "") << "earlier results are gone";
    EXPECT_EQ(Grid().CellText(1, 5), "");
    EXPECT_EQ(TextOf(C(编辑框_记录数量)), "1");
}

TEST_F(FolderScanTest, AFolderWithoutFilesLeavesHeaderAndCount) {
    TempFolder full("full"), empty("empty");
    full.File("x.jpg");
    full.File("y.jpg");
    empty.Folder("nested");
    folderAnswer = full.Path();
    Click(按钮_选择);
    ASSERT_EQ(TextOf(C(编辑框_记录数量)), "2");

    folderAnswer = empty.Path();
    Click(按钮_选择);
    EXPECT_EQ(Grid().RowCount(), 1);
    EXPECT_EQ(Grid().CellText(0, 1), "文件路径");
    EXPECT_EQ(TextOf(C(编辑框_记录数量)), "2") << "the count box keeps its text";
    EXPECT_EQ(TextOf(C(编辑框_路径)), empty.Path());
}

TEST_F(FolderScanTest, CancelledBrowserShowsTheMessageAndKeepsTheRows) {
    TempFolder folder("cancel");
    folder.File("keep.jpg");
    folderAnswer = folder.Path();
    Click(按钮_选择);
    ASSERT_EQ(Grid().RowCount(), 2);

    folderAnswer = "";
    Click(按钮_选择);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "请选择文件夹路径");
    EXPECT_EQ(messages[0].caption, "信息：");
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_OK | MB_TASKMODAL));
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().CellText(1, 2), "keep.jpg");
    EXPECT_EQ(TextOf(C(编辑框_路径)), folder.Path());
    EXPECT_EQ(window->Verify().ScanFolder(), "");
}

// Folders and files dropped onto the record grid, through its real OLE drop target; the program
// has OLE on its window thread before the window is made.
class GridDropTest : public FolderScanTest {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    static void TearDownTestSuite() { OleUninitialize(); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 1; row < Grid().RowCount(); ++row)
            rows.push_back(Grid().CellText(row, 0) + " " + Grid().CellText(row, 1) + " " + Grid().CellText(row, 2));
        return rows;
    }
    bool Drop(std::vector<std::string> paths) {
        testsupport::FileListData data(std::move(paths));
        const bool dropped = testsupport::DropOnto(Grid().Handle(), data);
        Pump();
        return dropped;
    }
    static void Pump() { testsupport::Pump(); }
};

// A dropped folder, or a dropped file's folder, becomes the rows "选择" would make of it, with the
// path and count boxes as "选择" sets them.
TEST_F(GridDropTest, ADroppedFolderOrFileIsScannedAsChoosingItsFolder) {
    TempFolder folder("grid-drop");
    folder.File("a.jpg", "a");
    folder.File("b.txt", "b");
    folder.Folder("sub");
    folderAnswer = folder.Path();
    Click(按钮_选择);
    const std::vector<std::string> chosen = Rows();
    ASSERT_EQ(chosen.size(), 2u);

    struct Case {
        const char* what;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"the folder", {folder.Path()}},
        {"a file of it", {folder.Path() + "\\b.txt"}},
        {"a file, then anything", {folder.Path() + "\\a.jpg", folder.Path() + "\\sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid().SetRowCount(1);
        SetWindowTextA(C(编辑框_路径), "");
        SetWindowTextA(C(编辑框_记录数量), "");
        ASSERT_TRUE(Drop(c.paths));
        EXPECT_EQ(Rows(), chosen);
        EXPECT_EQ(TextOf(C(编辑框_路径)), folder.Path());
        EXPECT_EQ(TextOf(C(编辑框_记录数量)), "2");
        EXPECT_EQ(window->Verify().ScanFolder(), folder.Path() + "\\");
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(browserTitles.size(), 1u) << "a drop browses for nothing";
}

TEST_F(GridDropTest, ADropDuringAVerificationOrOfNothingReadableChangesNothing) {
    TempFolder folder("grid-kept"), other("grid-other");
    folder.File("a.jpg", "a");
    other.File("x.txt", "x");
    folderAnswer = folder.Path();
    Click(按钮_选择);
    const std::vector<std::string> before = Rows();
    {
        // The run's tasks write to rows by their number: a scan under them would renumber them.
        const RunOwner::Claim run = TheRunOwner().TryBegin(RunKind::Verification);
        ASSERT_TRUE(run.Held());
        ASSERT_TRUE(Drop({other.Path()}));
        EXPECT_EQ(Rows(), before);
    }
    ASSERT_TRUE(Drop({other.Path() + "\\missing.jpg"}));
    EXPECT_EQ(Rows(), before) << "a path that is not there";
    EXPECT_EQ(TextOf(C(编辑框_路径)), folder.Path());
}

// A name the code page cannot spell is left out of a drop, as the scans leave it out: the next
// path is the first.
TEST_F(GridDropTest, ANameTheCodePageCannotSpellIsLeftOut) {
    TempFolder folder("grid-spelling"), other("grid-next");
    other.File("x.txt", "x");
    const std::wstring wideFolder(folder.Path().begin(), folder.Path().end());
    const std::wstring wideOther(other.Path().begin(), other.Path().end());
    const std::wstring thai = wideFolder + L"\\\u0E01\u0E02.txt";
    HANDLE file = CreateFileW(thai.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    testsupport::FileListData data(std::vector<std::wstring>{thai, wideOther});
    ASSERT_TRUE(testsupport::DropOnto(Grid().Handle(), data));
    // The program the drop came from waits for the drop: the scan comes once it has returned.
    EXPECT_TRUE(Rows().empty());
    Pump();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 " + other.Path() + "\\x.txt x.txt"}));
    EXPECT_EQ(TextOf(C(编辑框_路径)), other.Path());
}

TEST(ForEachFileInFolder, FolderGetsOneTrailingBackslash) {
    struct Case {
        std::string folder, want;
    };
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string root = std::string(windows).substr(0, 3);  // e.g. C:\ (no second backslash)
    const Case cases[] = {{root, root},
                          {windows, std::string(windows) + "\\"},
                          {std::string(windows) + "\\", std::string(windows) + "\\"}};
    for (const Case& c : cases) {
        std::string folder = c.folder;
        std::vector<std::string> seenFolders;
        folder =
            ForEachFileInFolder(folder, [&](const std::string& f, const std::string&) { seenFolders.push_back(f); });
        EXPECT_EQ(folder, c.want);
        for (const std::string& f : seenFolders) EXPECT_EQ(f, c.want);
    }
}

TEST(ForEachFileInFolder, AFolderEndingInADoubleByteCharacterGetsItsBackslash) {
    // The second byte of "淺" is 0x5C, the backslash.
    TempFolder parent("gbk");
    const std::string folder = parent.Folder("淺");
    parent.File("淺\\a.jpg");
    std::string scanned = folder;
    std::vector<std::string> seen;
    scanned =
        ForEachFileInFolder(scanned, [&](const std::string& f, const std::string& name) { seen.push_back(f + name); });
    EXPECT_EQ(scanned, folder + "\\");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], folder + "\\a.jpg");
}

TEST(ForEachFileInFolder, AMissingFolderYieldsNothing) {
    std::string folder = "Z:\\no\\such\\folder";
    int calls = 0;
    folder = ForEachFileInFolder(folder, [&](const std::string&, const std::string&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(folder, "Z:\\no\\such\\folder\\");
}

}  // namespace
