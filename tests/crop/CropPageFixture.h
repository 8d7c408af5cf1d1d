#pragma once
// The real main window on its crop page, and throw-away folders of test files.
#include "app/MainWindow.h"
#include "crop/SourceList.h"
#include "common/FolderFiles.h"

#include "../support/TestPictures.h"
#include "../support/WindowTestSupport.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace croptest {

using testsupport::Pump;
using testsupport::TempFolder;
using testsupport::TextOf;

// A 24-bit BMP file image of the given size, every pixel grey.
inline std::string BmpBytes(int width, int height) {
    return testsupport::Bmp24(width, height, [](int, int) { return RGB(0x80, 0x80, 0x80); });
}

// The main window on its crop page.
class CropPageTest : public testsupport::MainWindowTest {
protected:
    CropPageTest() : MainWindowTest(TabPage::Crop) {}

    HWND List() const { return C(超级列表框1); }
    // The list's rows, which the list view shows.
    SourceRows& Model() const { return window->Crop().Rows(); }
    int Rows() const { return static_cast<int>(SendMessageA(C(超级列表框1), LVM_GETITEMCOUNT, 0, 0)); }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < Rows(); ++row) cells.push_back(SourceCell(List(), row, column));
        return cells;
    }
    void Select(int row) {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(C(超级列表框1), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    // "单个处理" answered with the given file.
    void AddSingle(const std::string& path) {
        fileAnswer = path;
        Click(按钮_单文件选择);
    }
};

}  // namespace croptest
