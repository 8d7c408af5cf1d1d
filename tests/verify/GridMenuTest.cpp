#include "PreviewFixture.h"

#include "app/MainWindow.h"
#include "common/FileBytes.h"
#include "common/ProgramFolder.h"
#include "concurrency/ProcessObjects.h"
#include "crop/SourceList.h"

#include <commctrl.h>

#include <algorithm>

namespace {
using namespace previewtest;

constexpr UINT kInfoStyle = MB_OK | MB_TASKMODAL;

// The exports are grey without a data row; the move of the failed files also without a failed
// row and during a verification.
TEST_F(PreviewTest, MenuItemsAreGreyWhenThereIsNothingForThem) {
    TempFolder folder("menu");
    folder.File("a.txt", "a");
    enum Step { kNothing, kScan, kVerify };
    struct Case {
        const char* what;
        Step before;
        bool exportsGrey, moveGrey;
    };
    const Case cases[] = {
        {"header row alone", kNothing, true, true},
        {"one data row, not verified", kScan, false, true},
        {"one failed row", kVerify, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before == kScan) Scan(folder);
        if (c.before == kVerify) Verify();
        const MenuSeen seen = RightClickGrid({VK_ESCAPE});
        ASSERT_TRUE(seen.shown) << "the menu 参数 was shown";
        const UINT exports = c.exportsGrey ? MF_GRAYED : 0u;
        EXPECT_EQ(seen.oversizedState & (MF_GRAYED | MF_DISABLED), exports);
        EXPECT_EQ(seen.failuresState & (MF_GRAYED | MF_DISABLED), exports);
        EXPECT_EQ(seen.allResultsState & (MF_GRAYED | MF_DISABLED), exports);
        EXPECT_EQ(seen.moveFailedState & (MF_GRAYED | MF_DISABLED), c.moveGrey ? MF_GRAYED : 0u);
    }
    // During a verification the rows' files are being read.
    const RunOwner::Claim run = TheRunOwner().TryBegin(RunKind::Verification);
    ASSERT_TRUE(run.Held());
    const MenuSeen seen = RightClickGrid({VK_ESCAPE});
    EXPECT_EQ(seen.moveFailedState & (MF_GRAYED | MF_DISABLED), MF_GRAYED);
    EXPECT_EQ(seen.allResultsState & (MF_GRAYED | MF_DISABLED), 0u);
}

TEST_F(PreviewTest, GreyItemsCannotBeChosen) {
    for (const MenuSeen& seen :
         {ChooseOversizedExport(), ChooseFailureExport(), ChooseAllResultsExport(), ChooseFailedFilesMove()})
        ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(browserTitles.empty()) << "no folder was asked for";
    EXPECT_TRUE(messages.empty()) << "no failure list was written";
    EXPECT_EQ(SendMessageA(C(选择夹1), TCM_GETCURSEL, 0, 0), 0) << "the page stayed";
}

TEST_F(PreviewTest, OversizedRowsAreHandedToTheEmptiedCropList) {
    TempFolder folder("handover");
    Copy(folder, "verify-640x480.jpg", "big.jpg");
    Copy(folder, "verify-501x500.png", "justover.png");
    Copy(folder, "verify-500x500.png", "fine.png");
    folder.File("notes.txt", "no picture");
    Scan(folder);
    Verify();
    struct Case {
        const char* what;
        bool limitsRaised;
        std::vector<std::string> handed;
    };
    // Raising the limits and verifying again leaves no row failed for its size.
    const Case cases[] = {{"two rows too big", false, {"big.jpg", "justover.png"}}, {"none too big", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.limitsRaised) {
            SetWindowTextA(C(编辑框1), "1000");
            SetWindowTextA(C(编辑框2), "1000");
            Click(按钮_清除验证);
            Verify();
        }
        window->SelectPage(TabPage::Verify);
        window->Crop().AppendSourceRow("C:\\earlier.bmp", "earlier.bmp", "1*1");
        ASSERT_TRUE(ChooseOversizedExport().shown);

        std::vector<int> rows;
        for (const std::string& name : c.handed) rows.push_back(RowOf(name));
        std::sort(rows.begin(), rows.end());  // grid order
        ASSERT_EQ(SourceRowCount(C(超级列表框1)), static_cast<int>(rows.size())) << "the list was emptied first";
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = rows[i];
            EXPECT_EQ(SourceCell(C(超级列表框1), static_cast<int>(i), SourceImageRow::图片路径),
                      Grid().CellText(row, 1));
            EXPECT_EQ(SourceCell(C(超级列表框1), static_cast<int>(i), SourceImageRow::名称), Grid().CellText(row, 2));
            EXPECT_EQ(SourceCell(C(超级列表框1), static_cast<int>(i), SourceImageRow::分辨率), Grid().CellText(row, 4));
            EXPECT_EQ(Grid().CellText(row, 6), "分辨率过高");
        }
        EXPECT_EQ(SendMessageA(C(选择夹1), TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(C(超级列表框1)));
        EXPECT_FALSE(IsWindowVisible(C(高级表格1)));
    }
}

class FailureListTest : public PreviewTest {
protected:
    // The list named by the last message, which must be the success message.
    std::string Written(const std::string& expectedFile) {
        EXPECT_FALSE(messages.empty());
        if (messages.empty()) return {};
        EXPECT_EQ(messages.back().text, "文件路径为：" + expectedFile);
        EXPECT_EQ(messages.back().caption, "信息：");
        EXPECT_EQ(messages.back().style, kInfoStyle);
        EXPECT_TRUE(FileIsThere(expectedFile)) << expectedFile;
        return ReadWholeFile(expectedFile);
    }
};

TEST_F(FailureListTest, OneGbkLinePerFailedRowInGridOrder) {
    TempFolder folder("failures"), desk("desk");
    folder.File("x.txt", "not a picture");
    Copy(folder, "verify-640x480.jpg", "big.jpg");
    Copy(folder, "verify-500x500.png", "ok.png");
    Scan(folder);
    Verify();
    const int x = RowOf("x.txt"), big = RowOf("big.jpg");
    ASSERT_GT(x, 0);
    ASSERT_GT(big, 0);
    ASSERT_EQ(Grid().CellText(RowOf("ok.png"), 5), "成功");
    const std::string xLine = folder.Path() + "\\x.txt >非图片文件，或者图片不存在\r\n";
    // The reason in GBK bytes, written out rather than trusted to the compiler's conversion.
    const std::string bigLine = folder.Path() + "\\big.jpg >\xB7\xD6\xB1\xE6\xC2\xCA\xB9\xFD\xB8\xDF\r\n";
    const std::string expected = x < big ? xLine + bigLine : bigLine + xLine;

    // One backslash between folder and name, whether or not the folder ends in one.
    for (const std::string& answer : {desk.Path(), desk.Path() + "\\"}) {
        SCOPED_TRACE(answer);
        desktopAnswer = answer;
        ASSERT_TRUE(ChooseFailureExport().shown);
        EXPECT_EQ(Written(desk.Path() + "\\错误名单.txt"), expected);
    }
}

TEST_F(FailureListTest, NoFailedRowGivesAnEmptyFileThatTheMessageStillNames) {
    TempFolder folder("nofailure"), desk("desk");
    Copy(folder, "verify-500x500.png", "ok.png");
    Scan(folder);
    Verify();
    desktopAnswer = desk.Path();
    const std::string file = desk.File("错误名单.txt", "an earlier list\r\n");
    ASSERT_TRUE(ChooseFailureExport().shown);
    EXPECT_EQ(Written(file), "") << "replaced by an empty list";
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(FailureListTest, AListThatCannotBeWrittenIsReportedAsSuch) {
    TempFolder folder("unwritable"), desk("desk");
    folder.File("x.txt", "not a picture");
    Scan(folder);
    Verify();
    desk.Folder("错误名单.txt");
    struct Case {
        const char* what;
        std::string folder;
    };
    const Case cases[] = {{"a folder that does not exist", desk.Path() + "\\missing"},
                          {"a folder in the file's place", desk.Path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        desktopAnswer = c.folder;
        ASSERT_TRUE(ChooseFailureExport().shown);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "文件写入失败：" + c.folder + "\\错误名单.txt");
        EXPECT_EQ(messages[0].caption, "信息：");
        EXPECT_EQ(messages[0].style, kInfoStyle);
    }
}

TEST_F(FailureListTest, AWriteThatFailsHalfWayKeepsTheEarlierList) {
    TempFolder folder("halfway"), desk("desk");
    for (int i = 0; i < 40; ++i) folder.File("x" + std::to_string(i) + ".txt", "not a picture");
    Scan(folder);
    Verify();
    const std::string list = desk.File("错误名单.txt", "the earlier list\r\n");
    desktopAnswer = desk.Path();
    SimulateFullDiskForTests(100);  // the disk fills up after the first lines
    const MenuSeen menu = ChooseFailureExport();
    SimulateFullDiskForTests(SIZE_MAX);
    ASSERT_TRUE(menu.shown);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "文件写入失败：" + list);
    EXPECT_EQ(ReadWholeFile(list), "the earlier list\r\n") << "the earlier list is whole";
}

TEST_F(FailureListTest, TheFolderIsTakenWhereTheShellOrTheProgramSaysAndADoubleByteEndGetsItsBackslash) {
    TempFolder folder("where"), desk("desk");
    folder.File("x.txt", "not a picture");
    Scan(folder);
    Verify();
    const std::string line = folder.Path() + "\\x.txt >非图片文件，或者图片不存在\r\n";
    // "淺" ends in the byte 0x5C in GBK: the folder so named still lacks its backslash.
    const std::string trailByte = desk.Folder("淺");
    const std::string programList = ProgramFolder() + "\\错误名单.txt";
    DeleteFileA(programList.c_str());
    struct Case {
        const char* what;
        bool redirect;
        std::string answer;
        std::string file;
    };
    const Case cases[] = {
        {"a folder ending in a double-byte character", true, trailByte, trailByte + "\\错误名单.txt"},
        {"no desktop folder: the program's folder", true, "", programList},
        {"the shell's desktop folder", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        if (c.redirect)
            SetDesktopFolderForTests([&c] { return c.answer; });
        else
            SetDesktopFolderForTests(nullptr);
        const std::string shellFolder = DesktopFolder();
        const std::string file =
            !c.file.empty() ? c.file : (shellFolder.empty() ? ProgramFolder() : shellFolder) + "\\错误名单.txt";
        ASSERT_TRUE(ChooseFailureExport().shown);
        EXPECT_EQ(Written(file), line);
        DeleteFileA(file.c_str());
    }
}

// Every row as CSV beside the failure list: the header row first, GBK as the cells hold it, CR LF,
// and a field quoted (its quotes doubled) only where it holds a comma, a quote or a line break.
TEST_F(FailureListTest, AllResultsGoToACsvThatQuotesOnlyWhatMust) {
    TempFolder folder("csv"), desk("csv-desk");
    folder.File("a,b.txt", "not a picture");
    Copy(folder, "verify-500x500.png", "图片.png");
    Scan(folder);
    Verify();
    const int comma = RowOf("a,b.txt"), picture = RowOf("图片.png");
    ASSERT_GT(comma, 0);
    ASSERT_GT(picture, 0);
    // Texts no file name can hold, written into the cells as a later feature might.
    Grid().SetCellText(picture, 6, "say \"hi\"\r\nthen");
    desktopAnswer = desk.Path();
    ASSERT_TRUE(ChooseAllResultsExport().shown);
    const std::string file = desk.Path() + "\\校验结果.csv";
    const std::string written = Written(file);

    const std::string time = Grid().CellText(1, 7);
    auto line = [&](int row) {
        const std::string number = std::to_string(row);
        if (row == comma)
            return number + ",\"" + folder.Path() +
                   "\\a,b.txt\",\"a,b.txt\",已完成,0*0,失败,非图片文件，或者图片不存在," + Grid().CellText(row, 7) +
                   "\r\n";
        return number + "," + folder.Path() + "\\图片.png,图片.png,已完成,500*500,成功,\"say \"\"hi\"\"\r\nthen\"," +
               Grid().CellText(row, 7) + "\r\n";
    };
    EXPECT_FALSE(time.empty());
    const std::string expected =
        std::string("编号,文件路径,文件名,状态,分辨率,结果,失败原因,验证时间\r\n") + line(1) + line(2);
    EXPECT_EQ(written, expected);
    // The double-byte name in GBK bytes, written out rather than trusted to the conversion.
    EXPECT_NE(written.find("\xCD\xBC\xC6\xAC.png"), std::string::npos);
    EXPECT_FALSE(FileIsThere(desk.Path() + "\\错误名单.txt")) << "the failure list is an export of its own";
}

// The failed rows' files moved into a chosen folder after one question: never over another file,
// every file still somewhere, the rows showing where.
TEST_F(FailureListTest, FailedFilesAreMovedAsideAndNothingIsLost) {
    TempFolder folder("move-from"), aside("move-to");
    folder.File("plain.txt", "plain");
    folder.File("taken.txt", "the failed one");
    folder.File("locked.txt", "held open");
    folder.File("gone.txt", "deleted after the run");
    Copy(folder, "verify-500x500.png", "ok.png");
    aside.File("taken.txt", "already there");
    Scan(folder);
    Verify();
    ASSERT_EQ(Grid().Model()->TalliedCount(kTallyFailed), 4);
    ASSERT_TRUE(DeleteFileA((folder.Path() + "\\gone.txt").c_str()));
    const HANDLE locked = CreateFileA((folder.Path() + "\\locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);

    // Answered No first: nothing moves.
    folderAnswer = aside.Path();
    questionAnswer = IDNO;
    ASSERT_TRUE(ChooseFailedFilesMove().shown);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "将 4 个失败文件移动到：" + aside.Path() + " ？");
    EXPECT_EQ(messages[0].caption, "信息：");
    EXPECT_EQ(messages[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL));
    ASSERT_FALSE(browserTitles.empty());
    EXPECT_EQ(browserTitles.back(), "选择失败文件的存放目录");
    EXPECT_TRUE(FileIsThere(folder.Path() + "\\plain.txt"));

    questionAnswer = IDYES;
    ASSERT_TRUE(ChooseFailedFilesMove().shown);
    CloseHandle(locked);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].text, "已移动 2 个文件，未能移动 2 个文件");
    EXPECT_EQ(messages[2].style, kInfoStyle);

    struct Expect {
        const char* name;
        std::string path;  // where its row says the file is
        std::string content;
    };
    const Expect expects[] = {
        {"plain.txt", aside.Path() + "\\plain.txt", "plain"},
        {"taken (2).txt", aside.Path() + "\\taken (2).txt", "the failed one"},
        {"locked.txt", folder.Path() + "\\locked.txt", "held open"},
        {"gone.txt", folder.Path() + "\\gone.txt", ""},
        {"ok.png", folder.Path() + "\\ok.png", ReadWholeFile(Fixture("verify-500x500.png"))},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        const int row = RowOf(e.name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(Grid().CellText(row, 1), e.path);
        if (!e.content.empty()) {
            EXPECT_EQ(ReadWholeFile(e.path), e.content);
        }
    }
    EXPECT_EQ(ReadWholeFile(aside.Path() + "\\taken.txt"), "already there") << "no file was overwritten";
    EXPECT_FALSE(FileIsThere(folder.Path() + "\\plain.txt"));
    EXPECT_EQ(Grid().Model()->TalliedCount(kTallyFailed), 4) << "the results stay";
}

// Hidden and system files (desktop.ini, Thumbs.db) fail as pictures but are the folder's own: the
// move leaves them and says how many it passed over.
TEST_F(FailureListTest, HiddenAndSystemFilesStayWhereTheyAre) {
    TempFolder folder("move-system"), aside("move-system-to");
    Copy(folder, "verify-500x500.png", "ok.png");
    folder.File("broken.jpg", std::string("\xFF\xD8\xFF\xE0 cut short", 15));
    const std::string ini = folder.File("desktop.ini", "[.ShellClassInfo]");
    const std::string thumbs = folder.File("Thumbs.db", "thumbnails");
    for (const std::string& path : {ini, thumbs})
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_SYSTEM) << "the file system keeps the attribute";
    Scan(folder);
    Verify();
    ASSERT_EQ(Grid().Model()->TalliedCount(kTallyFailed), 3);
    folderAnswer = aside.Path();
    ASSERT_TRUE(ChooseFailedFilesMove().shown);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "将 1 个失败文件移动到：" + aside.Path() + " ？");
    EXPECT_EQ(messages[1].text, "已移动 1 个文件，未能移动 0 个文件，跳过 2 个系统文件");
    EXPECT_EQ(testsupport::EnumeratedFiles(aside.Path()), std::vector<std::string>{"broken.jpg"});
    EXPECT_EQ(ReadWholeFile(ini), "[.ShellClassInfo]");
    EXPECT_EQ(ReadWholeFile(thumbs), "thumbnails");
}

// Across volumes a move is a copy and a deletion: an original that cannot be deleted (read-only)
// keeps its row and leaves no copy behind, so no file is in two places; one that can is moved.
TEST_F(FailureListTest, AMoveAcrossVolumesThatCannotDeleteTheOriginalLeavesNoCopy) {
    // Another file system than the temporary folder's, as Wine reaches it.
    char name[64];
    std::snprintf(name, sizeof name, "Z:\\dev\\shm\\quillmere-move-%lu", GetCurrentProcessId());
    const std::string aside = name;
    if (!CreateDirectoryA(aside.c_str(), nullptr)) GTEST_SKIP() << "no second volume at " << aside;
    TempFolder folder("move-volumes");
    const std::string locked = folder.File("locked.txt", "read-only");
    const std::string plain = folder.File("plain.txt", "plain");
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    Scan(folder);
    Verify();
    folderAnswer = aside;
    ASSERT_TRUE(ChooseFailedFilesMove().shown);
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::vector<std::string> copied = testsupport::EnumeratedFiles(aside);
    for (const std::string& file : copied) DeleteFileA((aside + "\\" + file).c_str());
    RemoveDirectoryA(aside.c_str());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "已移动 1 个文件，未能移动 1 个文件");
    EXPECT_EQ(copied, std::vector<std::string>{"plain.txt"}) << "no copy of the file that stayed";
    EXPECT_EQ(ReadWholeFile(locked), "read-only");
    EXPECT_EQ(Grid().CellText(RowOf("locked.txt"), 1), locked);
    EXPECT_EQ(Grid().CellText(RowOf("plain.txt"), 1), aside + "\\plain.txt");
    EXPECT_FALSE(FileIsThere(plain));
}

// While the files are moved (the question is open, and later between files) the item is grey,
// and a sort, a scan or a verification chosen meanwhile is refused, not run inside the move.
TEST_F(FailureListTest, NothingThatChangesTheRowsRunsDuringTheMove) {
    TempFolder folder("move-busy"), other("move-busy-other"), aside("move-busy-to");
    for (const char* name : {"c.txt", "a.txt", "b.txt"}) folder.File(name, name);
    other.File("z.txt", "z");
    Scan(folder);
    Verify();
    const std::vector<std::string> before = [this] {
        std::vector<std::string> paths;
        for (int row = 1; row < Grid().RowCount(); ++row) paths.push_back(Grid().CellText(row, 1));
        return paths;
    }();
    bool asked = false;
    MenuSeen during;
    std::vector<std::string> rowsDuring;
    SetMessageBoxAnswer([&](const std::string& text, const std::string& caption, UINT style) {
        messages.push_back({text, caption, style});
        if ((style & MB_TYPEMASK) != MB_YESNO) return IDOK;
        asked = true;
        during = RightClickGrid({VK_ESCAPE});
        window->Verify().SortRecords(2);
        folderAnswer = other.Path();
        Click(按钮_选择);
        Click(按钮_验证图片);
        for (int row = 1; row < Grid().RowCount(); ++row) rowsDuring.push_back(Grid().CellText(row, 1));
        folderAnswer = aside.Path();
        return IDYES;
    });
    folderAnswer = aside.Path();
    ASSERT_TRUE(ChooseFailedFilesMove().shown);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(during.shown);
    EXPECT_TRUE(during.moveFailedState & MF_GRAYED) << "the move cannot be chosen again";
    EXPECT_EQ(rowsDuring, before) << "no sort or scan ran inside the move";
    EXPECT_EQ(testsupport::EnumeratedFiles(aside.Path()).size(), 3u);
    EXPECT_EQ(messages.back().text, "已移动 3 个文件，未能移动 0 个文件");
    EXPECT_FALSE(TheRunOwner().Busy());
}

// A cell a spreadsheet would run as a formula is written as text: quoted with a "'" in front.
TEST_F(FailureListTest, CellsThatSpreadsheetsRunAsFormulasAreWrittenAsText) {
    TempFolder folder("csv-formula"), desk("csv-formula-desk");
    for (const char* name : {"=1+1.jpg", "-x.jpg", "+86 138.jpg", "@sum.jpg", "plain.jpg"}) folder.File(name, "x");
    Scan(folder);
    desktopAnswer = desk.Path();
    ASSERT_TRUE(ChooseAllResultsExport().shown);
    const std::string written = Written(desk.Path() + "\\校验结果.csv");
    for (const char* name : {"=1+1.jpg", "-x.jpg", "+86 138.jpg", "@sum.jpg"}) {
        EXPECT_NE(written.find(std::string(",\"'") + name + "\","), std::string::npos) << name;
        EXPECT_EQ(written.find(std::string(",") + name + ","), std::string::npos) << name;
    }
    EXPECT_NE(written.find(",plain.jpg,"), std::string::npos) << "other cells stay as they were";
}

}  // namespace
