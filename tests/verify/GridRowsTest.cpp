// The record grid's rows through its real window: sorted by a click on a column's header, a
// row's file shown in its folder by a double click, a row copied with Ctrl+C.
#include "PreviewFixture.h"

#include "concurrency/ProcessObjects.h"
#include "ui/ShellSeam.h"
#include "verify/ImageRecord.h"

#include <algorithm>

namespace {
using namespace previewtest;

class GridRowsTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        SetShowInFolderForTests([this](const std::string& path) {
            shown.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        SetShowInFolderForTests(nullptr);
        PreviewTest::TearDown();
    }
    // A left click on the header cell of a column, as the mouse gives it.
    void ClickHeader(int column) {
        int left = 0;
        for (int c = 0; c < column; ++c) left += Grid().ColumnWidth(c);
        ClickGridAt({left + 10, Grid().RowHeight() / 2});
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int row = 1; row < Grid().RowCount(); ++row) cells.push_back(Grid().CellText(row, column));
        return cells;
    }

    std::vector<std::string> shown;
};

// Names told apart by case and by width × height where their texts would sort otherwise; a
// picture of 99 x 1 has the smaller area though "99*1" sorts after "100*100" as text, and row
// 10 comes after row 9 though "10" sorts before "9" as text.
TEST_F(GridRowsTest, AHeaderClickSortsByThatColumnASecondReversesAndNumberGivesTheScanOrderBack) {
    TempFolder folder("sorting");
    folder.File("B.bmp", testsupport::Bmp24(99, 1, [](int, int) { return RGB(1, 2, 3); }));
    folder.File("a.bmp", testsupport::Bmp24(100, 100, [](int, int) { return RGB(1, 2, 3); }));
    folder.File("c.txt", "not a picture");
    for (int i = 0; i < 8; ++i) folder.File("n" + std::to_string(i) + ".txt", "text");
    Scan(folder);
    Verify();
    const std::vector<std::string> scanned = Column(ImageRecord::文件名);
    ASSERT_EQ(scanned.size(), 11u);
    const int cRow = RowOf("c.txt");
    const std::string cTime = Grid().CellText(cRow, ImageRecord::验证时间);

    ClickHeader(ImageRecord::文件名);
    std::vector<std::string> names = Column(ImageRecord::文件名);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"a.bmp", "B.bmp", "c.txt"}))
        << "the locale's order, not the bytes' (\"B\" < \"a\")";
    // Each row moved whole: its number, path, results, time and the red of its reason.
    const int c = RowOf("c.txt");
    EXPECT_EQ(Grid().CellText(c, ImageRecord::编号), std::to_string(cRow));
    EXPECT_EQ(Grid().CellText(c, ImageRecord::文件路径), folder.Path() + "\\c.txt");
    EXPECT_EQ(Grid().CellText(c, ImageRecord::失败原因), "非图片文件，或者图片不存在");
    EXPECT_EQ(Grid().CellText(c, ImageRecord::验证时间), cTime);
    EXPECT_EQ(Grid().Model()->CellTextColor(c, ImageRecord::失败原因), kRed);
    EXPECT_EQ(Grid().Model()->CellTextColor(RowOf("a.bmp"), ImageRecord::失败原因), 0u);

    ClickHeader(ImageRecord::文件名);
    std::vector<std::string> reversed = Column(ImageRecord::文件名);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed, names) << "a second click reverses";

    ClickHeader(ImageRecord::分辨率);
    const std::vector<std::string> sizes = Column(ImageRecord::分辨率);
    EXPECT_EQ(std::vector<std::string>(sizes.end() - 2, sizes.end()), (std::vector<std::string>{"99*1", "100*100"}));

    ClickHeader(ImageRecord::编号);
    EXPECT_EQ(Column(ImageRecord::文件名), scanned) << "the scan's order, row 10 after row 9";
    std::vector<std::string> numbers;
    for (int i = 1; i <= 11; ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(Column(ImageRecord::编号), numbers);
}

// After a sort, everything works on the rows as shown: the preview, the exports' order, a run.
TEST_F(GridRowsTest, ThePreviewAndALaterRunWorkOnTheRowsAsShown) {
    TempFolder folder("sorted-run");
    Copy(folder, "verify-640x480.jpg", "z.jpg");
    Copy(folder, "verify-500x500.png", "m.png");
    for (int i = 0; i < 6; ++i) folder.File("t" + std::to_string(i) + ".txt", "text");
    Scan(folder);
    Verify();
    ClickHeader(ImageRecord::文件名);
    ClickHeader(ImageRecord::文件名);  // descending: z.jpg first
    ASSERT_EQ(Grid().CellText(1, ImageRecord::文件名), "z.jpg");

    ClickRow(1);
    EXPECT_EQ(TextOf(C(编辑框_序号)), Grid().CellText(1, ImageRecord::编号));
    EXPECT_EQ(TextOf(C(标签_标识)), "[ z.jpg ]显示正常");
    EXPECT_EQ(TextOf(C(标签_分辨率)), "640*480");

    // A run stopped half way leaves rows 1 to k pending; sorted, they lie anywhere. The next run
    // checks each of them once and no other row: the rows done before keep what they said.
    Click(按钮_清除验证);
    ClickHeader(ImageRecord::编号);
    for (int row = 5; row <= 8; ++row) {
        Grid().SetCellText(row, ImageRecord::状态, "已完成");
        Grid().SetCellText(row, ImageRecord::结果, "成功");
        Grid().SetCellText(row, ImageRecord::失败原因, "done before");
    }
    ClickHeader(ImageRecord::文件名);
    ClickHeader(ImageRecord::文件名);
    ASSERT_NE(Column(ImageRecord::状态),
              (std::vector<std::string>{"", "", "", "", "已完成", "已完成", "已完成", "已完成"}));
    Verify();
    EXPECT_EQ(Column(ImageRecord::状态), std::vector<std::string>(8, "已完成"));
    const std::vector<std::string> reasons = Column(ImageRecord::失败原因);
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), "done before"), 4);
    EXPECT_EQ(TextOf(C(标签_任务状态)), "任务完成");
}

TEST_F(GridRowsTest, ASortDuringARunIsIgnored) {
    TempFolder folder("sort-run");
    folder.File("b.txt", "b");
    folder.File("a.txt", "a");
    Scan(folder);
    const std::vector<std::string> before = Column(ImageRecord::文件名);
    // A verification's tasks write to rows by their number.
    const RunOwner::Claim run = TheRunOwner().TryBegin(RunKind::Verification);
    ASSERT_TRUE(run.Held());
    ClickHeader(ImageRecord::文件名);
    ClickHeader(ImageRecord::文件名);
    EXPECT_EQ(Column(ImageRecord::文件名), before);
}

TEST_F(GridRowsTest, ADoubleClickShowsTheRowsFileInItsFolder) {
    TempFolder folder("show");
    folder.File("a.txt", "a");
    folder.File("b.txt", "b");
    Scan(folder);
    const POINT at = CellPoint(2, 1);
    SendMessageA(C(高级表格1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(C(高级表格1), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(C(高级表格1), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(C(高级表格1), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
    EXPECT_EQ(shown, (std::vector<std::string>{Grid().CellText(2, ImageRecord::文件路径)}));
    // On the header nothing is shown.
    SendMessageA(C(高级表格1), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, 5));
    Pump();
    EXPECT_EQ(shown.size(), 1u);
}

// Ctrl+C puts the current row on the clipboard as one line of tab-separated cells, as text and as
// Unicode text.
TEST_F(GridRowsTest, CtrlCCopiesTheCurrentRowAsOneTabSeparatedLine) {
    TempFolder folder("copy");
    folder.File("图片.txt", "not a picture");
    Scan(folder);
    Verify();
    ClickRow(1);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(C(高级表格1), WM_KEYDOWN, 'C', 0);
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);

    std::string expected;
    for (int column = 0; column < ImageRecord::kColumnCount; ++column)
        expected += (column ? "\t" : "") + Grid().CellText(1, column);
    ASSERT_TRUE(OpenClipboard(window->Handle()));
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    std::wstring wide;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        wide = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(text, expected);
    EXPECT_NE(wide.find(L"\u56FE\u7247.txt"), std::wstring::npos) << "图片 as Unicode";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 7);
}

}  // namespace
