#include "ui/ControlText.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

TEST(ControlText, ACueBannerReachesTheEditControlAsItsUnicodeText) {
    INITCOMMONCONTROLSEX common = {sizeof common, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(SetCueBanner(edit, "请输入"));
    wchar_t banner[16] = {};
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(banner), 16);
    EXPECT_STREQ(banner, L"\u8BF7\u8F93\u5165");
    DestroyWindow(edit);
}

}  // namespace
