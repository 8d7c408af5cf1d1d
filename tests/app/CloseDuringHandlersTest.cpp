// A close of the window while something the user started goes on: a run is asked to stop and the
// window goes once its last task has reported; a handler's message box keeps the window until it
// closes; the handlers that once dispatched messages per row run to their end before a close
// that came meanwhile is taken.
#include "concurrency/ProcessObjects.h"
#include "verify/DesktopFolder.h"
#include "verify/RecordGrid.h"

#include "../crop/ResizePictures.h"
#include "../support/WindowTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {
using testsupport::Pump;
using testsupport::TempFolder;

class CloseDuringHandlerTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        testsupport::MainWindowTest::SetUp();
        SetDesktopFolderForTests([this] { return desktop.Path(); });
    }
    void TearDown() override {
        SetDesktopFolderForTests(nullptr);
        testsupport::MainWindowTest::TearDown();
    }
    // Data rows whose 结果 and 失败原因 are as given.
    void FillGrid(int rows, const char* result, const char* reason) {
        RecordGrid& grid = *RecordGrid::FromWindow(C(高级表格1));
        for (int i = 0; i < rows; ++i) {
            const int row = grid.AppendRow();
            grid.SetCellText(row, 1, "C:\\p\\f" + std::to_string(row) + ".jpg");
            grid.SetCellText(row, 2, "f" + std::to_string(row) + ".jpg");
            grid.SetCellText(row, 3, "已完成");
            grid.SetCellText(row, 5, result);
            grid.SetCellText(row, 6, reason);
        }
    }
    TempFolder desktop{"desktop"};
};

// The run's tasks out are finished, the rest stay pending, and only then does the window go.
TEST_F(CloseDuringHandlerTest, ACloseDuringARunStopsItAndTheWindowGoesWhenItHasEnded) {
    TempFolder photos("closing-run"), output("closing-run-out");
    const std::string photo = resizetest::PhotoJpeg(1600, 1200, 2);
    for (int i = 0; i < 40; ++i) {
        const std::string path = photos.File("p" + std::to_string(i) + ".jpg", photo);
        window->Crop().AppendSourceRow(path, "p" + std::to_string(i) + ".jpg", "");
    }
    SetWindowTextA(C(编辑框_修改存储路径), output.Path().c_str());
    const HWND hwnd = window->Handle();
    SendMessageA(C(按钮_批量修改分辨率), BM_CLICK, 0, 0);
    ASSERT_TRUE(TheRunOwner().Busy()) << "the click returned with the run under way";
    ASSERT_TRUE(testsupport::WaitUntil([] { return ThePool().BusyThreads() > 0; }));
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd)) << "the window went while the run's tasks still ran";
    EXPECT_TRUE(window->ClosePending());
    ASSERT_TRUE(testsupport::WaitUntil([hwnd] { return !IsWindow(hwnd); }, 60000)) << "the window never went";
    EXPECT_FALSE(TheRunOwner().Busy());
    const size_t written = testsupport::EnumeratedFiles(output.Path()).size();
    EXPECT_GT(written, 0u) << "the tasks out were finished";
    EXPECT_LT(written, 40u) << "no further picture went out after the close";
    window = nullptr;
}

// A message box's modal loop dispatches the close: the window waits for the box, so the handler
// that showed it returns into a window that is still there.
TEST_F(CloseDuringHandlerTest, ACloseWhileAMessageBoxIsOpenWaitsForTheBox) {
    const HWND hwnd = window->Handle();
    bool stillThere = false;
    SetMessageBoxAnswer([&](const std::string& text, const std::string& caption, UINT style) {
        messages.push_back({text, caption, style});
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        stillThere = IsWindow(hwnd) != FALSE;
        return IDOK;
    });
    folderAnswer.clear();  // "请选择文件夹路径"
    SendMessageA(C(按钮_选择), BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(stillThere) << "the window went under the open box";
    EXPECT_TRUE(IsWindow(hwnd)) << "the window went before the handler returned";
    Pump();
    EXPECT_FALSE(IsWindow(hwnd)) << "the close is made once the box has closed and the handler returned";
    window = nullptr;
}

// No handler dispatches messages any more: a close that arrives while one works waits in the
// queue until it has finished its work.
TEST_F(CloseDuringHandlerTest, HandlersFinishBeforeAQueuedCloseIsTaken) {
    struct Case {
        const char* handler;
        std::function<void()> prepare;
        std::function<void()> trigger;
        std::function<bool()> finished;
    };
    const Case cases[] = {
        {"导出失败名单", [this] { FillGrid(50, "失败", "非图片文件，或者图片不存在"); },
         [this] { SendMessageA(window->Handle(), WM_COMMAND, 菜单_导出失败名单, 0); },
         [this] { return GetFileAttributesA((desktop.Path() + "\\错误名单.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }},
        {"导出超分辨率图片", [this] { FillGrid(50, "失败", "分辨率过高"); },
         [this] { SendMessageA(window->Handle(), WM_COMMAND, 菜单_导出超分辨率图片, 0); },
         [this] { return window->Crop().Rows().Count() == 50; }},
        {"清除标识",
         [this] {
             for (int i = 0; i < 50; ++i) {
                 const int row = window->Crop().AppendSourceRow("C:\\p\\s.bmp", "s.bmp", "1*1");
                 window->Crop().Rows().SetCell(row, SourceImageRow::状态, "修改成功");
             }
         },
         [this] { SendMessageA(C(按钮_清除标识), BM_CLICK, 0, 0); },
         [this] { return window->Crop().Rows().PendingCount() == 50; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        if (window == nullptr || !IsWindow(window->Handle())) window = MainWindow::Create(GetModuleHandleA(nullptr));
        ASSERT_NE(window, nullptr);
        Pump();
        c.prepare();
        const HWND hwnd = window->Handle();
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        c.trigger();
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_TRUE(c.finished()) << "the handler left its work unfinished";
        Pump();
        EXPECT_FALSE(IsWindow(hwnd)) << "the close is made once the handler has returned";
        window = nullptr;
    }
}

TEST_F(CloseDuringHandlerTest, ACloseWithNoHandlerRunningIsMadeAtOnce) {
    const HWND hwnd = window->Handle();
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    window = nullptr;
}

}  // namespace
