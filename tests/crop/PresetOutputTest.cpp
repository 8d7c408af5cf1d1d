// The window of kilobytes as 编辑框_大小限制 reads it, and what a preset makes of the page's output.
#include "crop/PresetOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = KilobyteWindowStatus;

TEST(PresetOutput, TheSizeFieldReadsAWindowOfKilobytes) {
    struct Case {
        const char* text;
        S status;
        bool typed;
        int64_t minKb, maxKb;
    };
    const Case cases[] = {
        {"", S::Ok, false, 0, 0},
        {"   ", S::Ok, false, 0, 0},
        {"40", S::Ok, true, 0, 40},  // a number alone: the maximum, as the field always read it
        {" 40 ", S::Ok, true, 0, 40},
        {"0", S::Ok, true, 0, 0},  // typed: no limit, over a preset's window too
        {"14-40", S::Ok, true, 14, 40},
        {" 14 - 40 ", S::Ok, true, 14, 40},
        {"20-20", S::Ok, true, 20, 20},
        {"-40", S::Ok, true, 0, 40},
        {"14-", S::Ok, true, 14, 0},
        {"0-40", S::Ok, true, 0, 40},
        {"40-0", S::Ok, true, 40, 0},  // 0 is none: a minimum alone
        {"99999999999-", S::Ok, true, 2147483647, 0},  // saturates as the page's numbers do
        {"40-14", S::MinAboveMax, false, 0, 0},
        {"-", S::Malformed, false, 0, 0},
        {" - ", S::Malformed, false, 0, 0},
        {"14-40-60", S::Malformed, false, 0, 0},
        {"--40", S::Malformed, false, 0, 0},
        {"14--40", S::Malformed, false, 0, 0},
        {"14 40", S::Malformed, false, 0, 0},
        {"12abc", S::Malformed, false, 0, 0},
        {"1.5", S::Malformed, false, 0, 0},
        {"+40", S::Malformed, false, 0, 0},
        {"14~40", S::Malformed, false, 0, 0},
        {"\xA3\xB1\xA3\xB4", S::Malformed, false, 0, 0},  // full-width: the page turns them first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const KilobyteWindow window = ParseKilobyteWindow(c.text);
        EXPECT_EQ(window.status, c.status);
        EXPECT_EQ(window.typed, c.typed);
        EXPECT_EQ(window.minKb, c.minKb);
        EXPECT_EQ(window.maxKb, c.maxKb);
        EXPECT_EQ(KilobyteWindowRefusal(window.status).empty(), c.status == S::Ok);
    }
    EXPECT_NE(KilobyteWindowRefusal(S::Malformed), KilobyteWindowRefusal(S::MinAboveMax));
}

TEST(PresetOutput, ASizedPresetFixesSizeJpegDpiAndItsWindowUnlessOneIsTyped) {
    const imaging::PhotoPreset* card = imaging::FindPhotoPreset("二代身份证");
    const imaging::PhotoPreset* exam = imaging::FindPhotoPreset("公务员考试（一寸）");
    const imaging::PhotoPreset* teacher = imaging::FindPhotoPreset("教师资格考试");
    const imaging::PhotoPreset* own = imaging::FindPhotoPreset("自定义");
    ASSERT_TRUE(card && exam && teacher && own);
    OutputFormat bmp;  // the page's own choice: BMP, at 96 DPI, typed 5-9 KB
    bmp.jpeg = false;
    bmp.dpi = 96;
    bmp.minKilobytes = 5;
    bmp.maxKilobytes = 9;
    const KilobyteWindow none = ParseKilobyteWindow(""), typed = ParseKilobyteWindow("5-9");
    struct Case {
        const char* what;
        const imaging::PhotoPreset* preset;
        const KilobyteWindow& window;
        bool sized;
        int width, height;
        bool jpeg;
        int dpi;
        int64_t minKb, maxKb;
    };
    const Case cases[] = {
        {"不限: the page's own", nullptr, typed, false, 0, 0, false, 96, 5, 9},
        {"自定义: the page's own", own, typed, false, 0, 0, false, 96, 5, 9},
        {"the card", card, none, true, 358, 441, true, 350, 14, 20},
        {"the card, a window typed", card, typed, true, 358, 441, true, 350, 5, 9},
        {"at least 295 x 413: that size", exam, none, true, 295, 413, true, 300, 20, 50},
        {"no DPI of its own: the page's", teacher, none, true, 150, 200, true, 96, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputFormat chosen = bmp;
        if (!c.window.typed) chosen.minKilobytes = chosen.maxKilobytes = 0;
        const PresetOutput output = OutputOfPreset(c.preset, chosen, c.window);
        EXPECT_EQ(output.sized, c.sized);
        EXPECT_EQ(output.width, c.width);
        EXPECT_EQ(output.height, c.height);
        EXPECT_EQ(output.format.jpeg, c.jpeg);
        EXPECT_EQ(output.format.dpi, c.dpi);
        EXPECT_EQ(output.format.minKilobytes, c.minKb);
        EXPECT_EQ(output.format.maxKilobytes, c.maxKb);
    }
}

}  // namespace
