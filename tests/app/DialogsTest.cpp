// What the program does around the shell's dialogs, with the shell's own calls replaced: the
// flags it asks for, the owner left to the dialog, and the current directory kept.
#include "app/CodePageCheck.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "ui/ShellSeam.h"

#include "../support/WindowTestSupport.h"

#include <string>
#include <vector>

namespace {
using testsupport::TempFolder;

class DialogsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The real dialogs' paths, under the fixture's answers.
        SetFolderBrowserAnswer(nullptr);
        SetOpenFileAnswer(nullptr);
        other = CreateWindowExA(0, "STATIC", "another window", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        SetActiveWindow(window->Handle());
    }
    void TearDown() override {
        SetFolderDialogForTests(nullptr);
        SetOpenFileDialogForTests(nullptr);
        if (other != nullptr) DestroyWindow(other);
        MainWindowTest::TearDown();
    }
    HWND other = nullptr;
};

// The folder browser offers only places with a path (OK is grey elsewhere), keeps its edit box,
// and is owned by the active window, which it is left to disable: the program's other windows
// are disabled for it, and all are enabled again afterwards.
TEST_F(DialogsTest, TheFolderBrowserAsksForPathsOnlyAndIsLeftItsOwner) {
    UINT flags = 0;
    HWND owner = nullptr;
    bool ownerEnabled = false, otherEnabled = true;
    SetFolderDialogForTests([&](BROWSEINFOA* info) -> PIDLIST_ABSOLUTE {
        flags = info->ulFlags;
        owner = info->hwndOwner;
        ownerEnabled = IsWindowEnabled(owner) != FALSE;
        otherEnabled = IsWindowEnabled(other) != FALSE;
        return nullptr;  // cancelled
    });
    EXPECT_EQ(BrowseForFolder("选择目标目录"), "");
    EXPECT_EQ(flags, static_cast<UINT>(BIF_EDITBOX | BIF_RETURNONLYFSDIRS));
    EXPECT_EQ(owner, window->Handle());
    EXPECT_TRUE(ownerEnabled) << "the dialog disables its owner itself";
    EXPECT_FALSE(otherEnabled) << "the program's other windows wait for the dialog";
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
    EXPECT_TRUE(IsWindowEnabled(other));
}

// GetOpenFileName moves the current directory to where the user browsed, whatever
// OFN_NOCHANGEDIR says: the program's own is put back.
TEST_F(DialogsTest, TheOpenFileDialogLeavesTheCurrentDirectoryAsItWas) {
    TempFolder browsed("browsed");
    const std::string chosen = browsed.File("picked.jpg", "x");
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof before, before);
    HWND owner = nullptr;
    SetOpenFileDialogForTests([&](OPENFILENAMEA* dialog) -> BOOL {
        owner = dialog->hwndOwner;
        SetCurrentDirectoryA(browsed.Path().c_str());
        lstrcpynA(dialog->lpstrFile, chosen.c_str(), static_cast<int>(dialog->nMaxFile));
        return TRUE;
    });
    EXPECT_EQ(ChooseOpenFile("*.jpg|*.jpg"), chosen);
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(owner, window->Handle());
}

// Under another ANSI code page every text of the program reads as garbage: the start says so once,
// in a message that reads right under any code page, in Chinese and English.
// Where the shell cannot select a file itself, its file window is started by its full path in the
// Windows folder: a bare name would be looked for in the current folder first.
TEST(ShowInFolder, TheFileWindowProgramIsNamedByItsFullPath) {
    char windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string explorer = ExplorerProgramPath();
    EXPECT_EQ(explorer, std::string(windows) + "\\explorer.exe");
    EXPECT_NE(GetFileAttributesA(explorer.c_str()), INVALID_FILE_ATTRIBUTES) << "it is there";
}

TEST(CodePageCheck, AnotherCodePageThan936IsToldOnceInWords) {
    std::vector<std::wstring> said;
    SetWideMessageAnswer([&said](const std::wstring& text) {
        said.push_back(text);
        return IDOK;
    });
    struct Case {
        UINT codePage;
        bool told;
    };
    for (const Case& c : {Case{936, false}, Case{1252, true}, Case{65001, true}}) {
        SCOPED_TRACE(c.codePage);
        said.clear();
        EXPECT_EQ(WarnIfCodePageIsNot936(c.codePage), c.told);
        ASSERT_EQ(said.size(), c.told ? 1u : 0u);
        if (!c.told) continue;
        EXPECT_NE(said[0].find(L"936"), std::wstring::npos);
        EXPECT_NE(said[0].find(std::to_wstring(c.codePage)), std::wstring::npos);
        EXPECT_NE(said[0].find(L"\u66F4\u6539\u7CFB\u7EDF\u533A\u57DF\u8BBE\u7F6E"),
                  std::wstring::npos);  // 更改系统区域设置
        EXPECT_NE(said[0].find(L"Change system locale"), std::wstring::npos);
    }
    SetWideMessageAnswer(nullptr);
}

}  // namespace
