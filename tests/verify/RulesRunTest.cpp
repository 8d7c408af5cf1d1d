// The requirement set through the window: "规格…" and its dialog, and what a verification makes of
// each rule at and just past its limits.
#include "verify/RecordGrid.h"
#include "verify/RulesDialog.h"
#include "verify/VerifyPage.h"

#include "../imaging/decode/FixtureWriters.h"
#include "../support/WindowTestSupport.h"

#include <commctrl.h>

#include <optional>

namespace {
using namespace fixtures;
using testsupport::TempFolder;
using testsupport::TextOf;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes Jpeg(uint32_t width = 16, uint32_t height = 16, JpegKind kind = JpegKind::Baseline) {
    return WithoutSegments(MakeJpeg(width, height, kind), 0xE0);
}
Bytes With(const Bytes& jpeg, const Bytes& segments) { return InsertAfterSoi(jpeg, segments); }
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Exif(std::vector<TiffEntry> entries) {
    ExifLayout layout;
    layout.entries = std::move(entries);
    return JpegSegment(0xE1, ExifBody(layout));
}
Bytes ExifDpi(uint32_t dpi) {
    return Exif({RationalEntry(0x11A, dpi, 1), RationalEntry(0x11B, dpi, 1), ShortEntry(0x128, 2)});
}
// A whole JPEG exactly `size` bytes long: the rest is bytes after its end, which readers ignore.
Bytes OfSize(size_t size) {
    Bytes jpeg = Jpeg();
    jpeg.resize(size, 0);
    return jpeg;
}
Bytes Png() {
    PngLayout layout;
    layout.width = 16;
    layout.height = 16;
    layout.samples.assign(16 * 16 * 3, 200);
    return MakePng(layout);
}

class RulesRunTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetPhotoRulesAnswer([this](const RulesChoice& current) {
            shownChoices.push_back(current);
            return rulesAnswer;
        });
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetPhotoRulesAnswer(nullptr);
    }
    RecordGrid& Grid() { return *RecordGrid::FromWindow(C(高级表格1)); }
    VerifyPage& Page() { return window->Verify(); }
    std::string Cell(const std::string& name, int column) {
        for (int row = 1; row < Grid().RowCount(); ++row)
            if (Grid().CellText(row, 2) == name) return Grid().CellText(row, column);
        return "(no row)";
    }
    void ChooseRules(const PhotoRules& rules, const std::string& preset = "") {
        rulesAnswer = RulesChoice{preset, rules};
        Click(按钮_验证规格);
    }

    std::optional<RulesChoice> rulesAnswer;
    std::vector<RulesChoice> shownChoices;
};

PhotoRules Rules(void (*set)(PhotoRules&)) {
    PhotoRules rules;
    set(rules);
    return rules;
}

// Each rule at its limit and just past it, a file per case; the result and the reason each file
// gets from one run per rule set. "" is a pass, which reads as the size limit's own success.
TEST_F(RulesRunTest, EachRuleAtAndJustPastItsLimits) {
    struct File {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    struct Case {
        const char* rule;
        PhotoRules rules;
        std::vector<File> files;
    };
    const Case cases[] = {
        {"JPEG by content", Rules([](PhotoRules& r) { r.jpegOnly = true; }),
         {{"real.jpg", Jpeg(), ""}, {"png.jpg", Png(), "非JPEG格式：PNG"}}},
        {"baseline RGB", Rules([](PhotoRules& r) { r.baselineRgbOnly = true; }),
         {{"baseline.jpg", Jpeg(), ""},
          {"grey.jpg", Jpeg(16, 16, JpegKind::Grey), ""},
          {"progressive.jpg", Jpeg(16, 16, JpegKind::Progressive), "渐进式JPEG"},
          {"cmyk.jpg", Jpeg(16, 16, JpegKind::Cmyk), "CMYK颜色"}}},
        {"14 to 20 KB", Rules([](PhotoRules& r) { r.minKb = 14, r.maxKb = 20; }),
         {{"at20.jpg", OfSize(20 * 1024), ""},
          {"over20.jpg", OfSize(20 * 1024 + 1), "文件过大：21 KB > 20 KB"},
          {"at14.jpg", OfSize(14 * 1024), ""},
          {"under14.jpg", OfSize(14 * 1024 - 1), "文件过小：13 KB < 14 KB"}}},
        {"exactly 16 x 16", Rules([](PhotoRules& r) { r.minWidth = r.maxWidth = r.minHeight = r.maxHeight = 16; }),
         {{"exact.jpg", Jpeg(), ""},
          {"wider.jpg", Jpeg(17, 16), "尺寸不符：17×16，应为 16×16"},
          {"lower.jpg", Jpeg(16, 15), "尺寸不符：16×15，应为 16×16"}}},
        {"at least 16 x 16", Rules([](PhotoRules& r) { r.minWidth = r.minHeight = 16; }),
         {{"least.jpg", Jpeg(), ""}, {"larger.jpg", Jpeg(40, 30), ""},
          {"narrower.jpg", Jpeg(15, 16), "尺寸不符：15×16，应不小于 16×16"}}},
        {"300 DPI", Rules([](PhotoRules& r) { r.dpi = 300; }),
         {{"jfif300.jpg", With(Jpeg(), JfifSegment(1, 300, 300)), ""},
          {"jfif72.jpg", With(Jpeg(), JfifSegment(1, 72, 72)), "DPI 72 ≠ 300"},
          {"both300.jpg", With(Jpeg(), Concat(JfifSegment(1, 300, 300), ExifDpi(300))), ""},
          {"disagree.jpg", With(Jpeg(), Concat(JfifSegment(1, 300, 300), ExifDpi(72))), "DPI不一致：JFIF 300，EXIF 72"},
          {"none.jpg", Jpeg(), "缺少DPI，应为 300"}}},
        {"upright", Rules([](PhotoRules& r) { r.uprightOnly = true; }),
         {{"tag1.jpg", With(Jpeg(), Exif({ShortEntry(0x112, 1)})), ""},
          {"untagged.jpg", Jpeg(), ""},
          {"tag6.jpg", With(Jpeg(), Exif({ShortEntry(0x112, 6)})), "需旋转：方向标记 6"}}},
        // The size limit and decoding come first: their reasons stand whatever the rules say.
        {"the checks before the rules", Rules([](PhotoRules& r) { r.jpegOnly = true, r.maxKb = 1; }),
         {{"big.jpg", Jpeg(600, 20), "分辨率过高"},
          {"stub.jpg", Bytes{0xFF, 0xD8, 0x01, 0x02}, "非图片文件，或者图片不存在"},
          {"text.jpg", Bytes(3000, 'a'), "非图片文件，或者图片不存在"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TempFolder folder("rules");
        for (const File& f : c.files) folder.File(f.name, Text(f.bytes));
        ChooseRules(c.rules);
        EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格√");
        folderAnswer = folder.Path();
        Click(按钮_选择);
        ASSERT_EQ(Grid().RowCount(), int(c.files.size()) + 1);
        Click(按钮_验证图片);
        int failures = 0;
        for (const File& f : c.files) {
            SCOPED_TRACE(f.name);
            const bool pass = *f.reason == '\0';
            failures += !pass;
            EXPECT_EQ(Cell(f.name, 5), pass ? "成功" : "失败");
            EXPECT_EQ(Cell(f.name, 6), pass ? "分辨率正常" : f.reason);
        }
        EXPECT_EQ(TextOf(C(标签_验证结果)), "验证结果：成功：" + std::to_string(c.files.size() - failures) +
                                                 " 失败：" + std::to_string(failures));
    }
}

// With no rule the files above that break one pass as they always have; a rule set and then
// emptied again leaves the verification as it was before.
TEST_F(RulesRunTest, NoRuleIsTheVerificationAsItWas) {
    TempFolder folder("norules");
    folder.File("png.jpg", Text(Png()));
    folder.File("tag6.jpg", Text(With(Jpeg(), Exif({ShortEntry(0x112, 6)}))));
    folder.File("over.jpg", Text(OfSize(64 * 1024)));
    PhotoRules strict;
    strict.jpegOnly = strict.uprightOnly = true;
    strict.maxKb = 20;
    ChooseRules(strict, "二代身份证");
    ChooseRules(PhotoRules());
    EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格…");
    ASSERT_EQ(shownChoices.size(), 2u);
    EXPECT_EQ(shownChoices[1].preset, "二代身份证") << "the dialog is shown what was chosen";
    EXPECT_EQ(shownChoices[1].rules.maxKb, 20);
    folderAnswer = folder.Path();
    Click(按钮_选择);
    Click(按钮_验证图片);
    for (const char* name : {"png.jpg", "tag6.jpg", "over.jpg"}) EXPECT_EQ(Cell(name, 6), "分辨率正常") << name;
    // Cancelled: nothing changes.
    rulesAnswer = std::nullopt;
    Click(按钮_验证规格);
    EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格…");
    EXPECT_FALSE(Page().VerificationRules().rules.Any());
}

// The real dialog: the preset fills the fields, an edited field is kept, OK gives both; Cancel
// keeps what was.
class RulesDialogTest : public testsupport::MainWindowTest {
protected:
    static HWND OpenDialog() { return FindWindowW(L"#32770", L"验证规格"); }
    // Runs `act` on the dialog once it is up, from a timer inside its modal loop.
    void ClickWithDialog(std::function<void(HWND)> act) {
        pending = std::move(act);
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
            const HWND dialog = OpenDialog();
            if (dialog == nullptr || !pending) return;
            KillTimer(nullptr, id);
            auto act = std::move(pending);
            pending = nullptr;
            act(dialog);
        });
        Click(按钮_验证规格);
        ASSERT_FALSE(pending) << "the dialog never came up";
    }
    static std::string ItemText(HWND dialog, int id) {
        char text[64] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    static void ChoosePreset(HWND dialog, const char* name) {
        const HWND list = GetDlgItem(dialog, kPresetList);
        SendMessageA(list, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(name));
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPresetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static inline std::function<void(HWND)> pending;
};

TEST_F(RulesDialogTest, APresetFillsTheFieldsAndEditsAreKept) {
    std::vector<std::string> seen;
    ClickWithDialog([&](HWND dialog) {
        seen.push_back(ItemText(dialog, kPresetList));
        ChoosePreset(dialog, "二代身份证");
        for (int id = kMinKb; id <= kDpi; ++id) seen.push_back(ItemText(dialog, id));
        seen.push_back(std::to_string(IsDlgButtonChecked(dialog, kJpegOnly)) +
                       std::to_string(IsDlgButtonChecked(dialog, kBaselineRgb)) +
                       std::to_string(IsDlgButtonChecked(dialog, kUpright)));
        SetDlgItemTextA(dialog, kMaxKb, "40");
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    const std::vector<std::string> expected = {"不限", "14", "20", "358", "358", "441", "441", "350", "111"};
    EXPECT_EQ(seen, expected);
    const RulesChoice& chosen = window->Verify().VerificationRules();
    EXPECT_EQ(chosen.preset, "二代身份证");
    EXPECT_EQ(chosen.rules.minKb, 14);
    EXPECT_EQ(chosen.rules.maxKb, 40);
    EXPECT_EQ(chosen.rules.minWidth, 358);
    EXPECT_EQ(chosen.rules.dpi, 350);
    EXPECT_TRUE(chosen.rules.jpegOnly && chosen.rules.baselineRgbOnly && chosen.rules.uprightOnly);
    EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格√");

    // Shown again as chosen; "不限" empties every field, but Cancel keeps the rules.
    ClickWithDialog([&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, kPresetList), "二代身份证");
        EXPECT_EQ(ItemText(dialog, kMaxKb), "40");
        ChoosePreset(dialog, "不限");
        EXPECT_EQ(ItemText(dialog, kMaxKb), "");
        EXPECT_EQ(IsDlgButtonChecked(dialog, kJpegOnly), BST_UNCHECKED);
        SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(window->Verify().VerificationRules().rules.maxKb, 40);
    EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格√");

    ClickWithDialog([&](HWND dialog) {
        ChoosePreset(dialog, "不限");
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_FALSE(window->Verify().VerificationRules().rules.Any());
    EXPECT_EQ(window->Verify().VerificationRules().preset, "");
    EXPECT_EQ(TextOf(C(按钮_验证规格)), "规格…");
}

}  // namespace
