// A batch resize or a verification started while the crop page's scan is still measuring a folder
// that holds a file larger than the file budget: the scan's pieces wait for that file's share,
// and a task that held a share while it waited for a piece thread would wait for ever. Each run
// goes through the real window in a child process, so that a run that never ends is a program
// that is terminated at the time limit, not a test that hangs; Esc during each run ends it.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/FileBytes.h"
#include "concurrency/ProcessObjects.h"
#include "crop/SourceList.h"
#include "verify/ImageRecord.h"
#include "verify/RecordGrid.h"

#include "../support/ChildProcess.h"
#include "../support/WindowTestSupport.h"
#include "ResizePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using testsupport::TempFolder;

constexpr const char kChildFlag[] = "--run-beside-scan";
constexpr const char kFolderVariable[] = "QUILLMERE_TEST_PHOTOS";
constexpr const char kOutputVariable[] = "QUILLMERE_TEST_RESIZE_INTO";
constexpr const char kReportVariable[] = "QUILLMERE_TEST_REPORT";
constexpr const char kRunVariable[] = "QUILLMERE_TEST_RUN";  // "resize" or "verify", then " esc"
constexpr int kPhotos = 300;
constexpr long long kHugeFile = 1'000'000'000;

struct ChildState {
    bool resize = false, esc = false;
    MainWindow* main = nullptr;
    HWND window = nullptr, list = nullptr, log = nullptr, status = nullptr;
    RecordGrid* grid = nullptr;
    bool runAsked = false, runSeen = false, escSent = false;
    int unmeasuredAtStart = -1;  // the crop list's rows still without 分辨率 when the run was seen
    std::string report;
};
ChildState g_child;

int CountCells(HWND list, int column, const std::string& text) {
    int count = 0;
    for (int row = 0; row < SourceRowCount(list); ++row) count += SourceCell(list, row, column) == text;
    return count;
}

int DoneRows() {
    if (g_child.resize) return SourceRowCount(g_child.list) - CountCells(g_child.list, SourceImageRow::状态, "") -
                               CountCells(g_child.list, SourceImageRow::状态, "正在执行");
    int done = 0;
    for (int row = 1; row < g_child.grid->RowCount(); ++row)
        done += g_child.grid->CellText(row, ImageRecord::状态) == "已完成";
    return done;
}

// What the window shows once the run has ended.
std::string Report() {
    const ChildState& c = g_child;
    std::string text = "unmeasured=" + std::to_string(c.unmeasuredAtStart) + "\n";
    text += "done=" + std::to_string(DoneRows()) + "\n";
    if (c.resize) {
        const int lines = static_cast<int>(SendMessageA(c.log, LB_GETCOUNT, 0, 0));
        std::string last;
        if (lines > 0) {
            last.assign(static_cast<size_t>(SendMessageA(c.log, LB_GETTEXTLEN, lines - 1, 0)), '\0');
            SendMessageA(c.log, LB_GETTEXT, lines - 1, reinterpret_cast<LPARAM>(&last[0]));
        }
        text += "end=" + last.substr(std::min<size_t>(last.size(), 16)) + "\n";  // after the time stamp
        text += "failed=" + std::to_string(CountCells(c.list, SourceImageRow::状态, "修改失败")) + "\n";
    } else {
        text += "end=" + testsupport::TextOf(c.status) + "\n";
        text += "rows=" + std::to_string(c.grid->RowCount() - 1) + "\n";
    }
    return text;
}

void CALLBACK WatchRun(HWND hwnd, UINT, UINT_PTR, DWORD) {
    ChildState& c = g_child;
    if (!c.runAsked) {
        // The scan has listed the folder and measures it: the user starts the run now.
        if (SourceRowCount(c.list) == 0) return;
        c.runAsked = true;
        if (c.resize) {
            PostMessageA(c.main->Control(按钮_批量修改分辨率), BM_CLICK, 0, 0);
        } else {
            c.main->SelectPage(TabPage::Verify);
            PostMessageA(c.main->Control(按钮_选择), BM_CLICK, 0, 0);
            PostMessageA(c.main->Control(按钮_验证图片), BM_CLICK, 0, 0);
        }
        return;
    }
    if (!c.runSeen) {
        if (!TheRunOwner().Busy()) return;
        c.runSeen = true;
        c.unmeasuredAtStart = CountCells(c.list, SourceImageRow::分辨率, "");
    }
    if (TheRunOwner().Busy()) {
        if (c.esc && !c.escSent && DoneRows() >= 5) {
            c.escSent = true;
            PostMessageA(c.list, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return;
    }
    KillTimer(hwnd, 1);
    c.report = Report();
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

int RunBesideScanChild() {
    char folder[MAX_PATH] = {}, output[MAX_PATH] = {}, report[MAX_PATH] = {}, run[32] = {};
    if (!GetEnvironmentVariableA(kFolderVariable, folder, sizeof folder) ||
        !GetEnvironmentVariableA(kReportVariable, report, sizeof report) ||
        !GetEnvironmentVariableA(kRunVariable, run, sizeof run))
        return 9;
    GetEnvironmentVariableA(kOutputVariable, output, sizeof output);
    ChildState& c = g_child;
    c.resize = std::strncmp(run, "resize", 6) == 0;
    c.esc = std::strstr(run, "esc") != nullptr;
    testsupport::EnsureGlobals();
    MainWindow* window = MainWindow::Create(GetModuleHandleA(nullptr));
    if (window == nullptr) return 10;
    SetFolderBrowserAnswer([&](const std::string&) { return std::string(folder); });
    c.main = window;
    c.window = window->Handle();
    c.list = window->Control(超级列表框1);
    c.log = window->Control(列表框_日志);
    c.status = window->Control(标签_任务状态);
    c.grid = RecordGrid::FromWindow(window->Control(高级表格1));
    window->SelectPage(TabPage::Crop);
    SetWindowTextA(window->Control(编辑框_修改存储路径), output);
    // As a user clicks: the crop page's scan, then, while it measures, the run (WatchRun).
    PostMessageA(window->Control(按钮_选择图片路径), BM_CLICK, 0, 0);
    SetTimer(c.window, 1, 20, &WatchRun);
    const int code = RunMessageLoop();

    ReleaseGlobals();
    return WriteWholeFile(report, c.report) ? code : 11;
}

std::string Field(const std::string& text, const std::string& key) {
    const size_t at = ("\n" + text).find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 1;
    return text.substr(from, text.find('\n', from) - from);
}

class RunsBesideScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("beside-scan");
        const std::string photo = resizetest::PhotoJpeg(640, 480, 3);
        for (int i = 0; i < kPhotos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            folder_->File(name, photo);
        }
        // The large file somewhere in the middle of the folder's order (sorted, or hashed as some
        // file systems list), so that the run's tasks have their own files in hand by the time
        // the scan reaches it.
        for (int attempt = 0; attempt < 60; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03d-large.jpg", kPhotos / 2 + attempt);
            const std::string path = folder_->SparseFile(name, "\xFF\xD8\xFF", kHugeFile);
            const std::vector<std::string> names = testsupport::EnumeratedFiles(folder_->Path());
            const auto at = std::find(names.begin(), names.end(), name) - names.begin();
            if (at >= kPhotos / 3 && at <= 2 * kPhotos / 3) break;
            DeleteFileA(path.c_str());
        }
        ASSERT_EQ(testsupport::EnumeratedFiles(folder_->Path()).size(), static_cast<size_t>(kPhotos + 1));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // The child's report, after it ended within the time limit.
    std::string RunChild(const char* run) {
        TempFolder out("beside-scan-out");
        const std::string report = out.Path() + "\\report.txt";
        const std::string output = out.Path() + "\\pictures";
        CreateDirectoryA(output.c_str(), nullptr);
        SetEnvironmentVariableA(kFolderVariable, folder_->Path().c_str());
        SetEnvironmentVariableA(kOutputVariable, output.c_str());
        SetEnvironmentVariableA(kReportVariable, report.c_str());
        SetEnvironmentVariableA(kRunVariable, run);
        const testsupport::ChildResult child = testsupport::RunSelfWithFlag(kChildFlag, 150000);
        for (const char* name : {kFolderVariable, kOutputVariable, kReportVariable, kRunVariable})
            SetEnvironmentVariableA(name, nullptr);
        EXPECT_TRUE(child.ended) << "the run never ended";
        EXPECT_EQ(child.exitCode, 0u);
        std::printf("%s beside the scan: %lu ms\n", run, static_cast<unsigned long>(child.elapsedMs));
        return ReadWholeFile(report);
    }

    static TempFolder* folder_;
};
TempFolder* RunsBesideScanTest::folder_ = nullptr;

TEST_F(RunsBesideScanTest, AResizeStartedWhileTheScanMeasuresEnds) {
    const std::string report = RunChild("resize");
    ASSERT_FALSE(report.empty());
    EXPECT_GT(std::atoi(Field(report, "unmeasured").c_str()), 0) << "the run began after the scan had measured";
    EXPECT_EQ(Field(report, "end"), " 任务已完成");
    EXPECT_EQ(Field(report, "done"), std::to_string(kPhotos + 1));
    EXPECT_EQ(Field(report, "failed"), "1") << "the large file is no picture";
}

TEST_F(RunsBesideScanTest, AVerificationStartedWhileTheScanMeasuresEnds) {
    const std::string report = RunChild("verify");
    ASSERT_FALSE(report.empty());
    EXPECT_GT(std::atoi(Field(report, "unmeasured").c_str()), 0) << "the run began after the scan had measured";
    EXPECT_EQ(Field(report, "end"), "任务完成");
    EXPECT_EQ(Field(report, "rows"), std::to_string(kPhotos + 1));
    EXPECT_EQ(Field(report, "done"), std::to_string(kPhotos + 1));
}

TEST_F(RunsBesideScanTest, EscEndsEitherRunWhileTheScanMeasures) {
    for (const char* run : {"resize esc", "verify esc"}) {
        SCOPED_TRACE(run);
        const std::string report = RunChild(run);
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(Field(report, "end"), std::string(run).rfind("resize", 0) == 0 ? " 任务已停止" : "任务已停止");
        EXPECT_LT(std::atoi(Field(report, "done").c_str()), kPhotos + 1) << "the stop came after the last row";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) return RunBesideScanChild();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
