// "修复不合格照片…" through the window: phone photos repaired to an upload site's rules and verified
// again, upright, never over a file, stopped by Esc; and when the menu offers it.
#include "PreviewFixture.h"

#include "common/PathText.h"
#include "concurrency/ProcessObjects.h"
#include "imaging/FaceFinder.h"
#include "imaging/PhotoPresets.h"
#include "imaging/decode/PictureDecoder.h"
#include "imaging/encode/JpegEncoder.h"
#include "verify/RepairTask.h"
#include "verify/RulesDialog.h"

#include "../support/OrientedJpeg.h"
#include "../support/PhonePortraits.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {
// dlib's annotated pictures, for portraits of one person.
const std::string kFacesDir = QUILLMERE_DLIB_FACES_DIR;
using namespace previewtest;

// The phone photos ctest's set-up makes (scripts/make-phone-photos.sh, a tenth of the sides).
std::string PhonePhotos() {
    std::string path = QUILLMERE_PHONE_PHOTOS;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

struct ManifestRow {
    std::string file, kind, content;
};
std::vector<ManifestRow> ReadManifest() {
    std::vector<ManifestRow> rows;
    std::istringstream lines(ReadWholeFile(PhonePhotos() + "manifest.tsv"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0) continue;
        std::istringstream cells(line);
        ManifestRow row;
        std::string format;
        std::getline(cells, row.file, '\t');
        std::getline(cells, format, '\t');
        std::getline(cells, row.kind, '\t');
        std::getline(cells, row.content, '\t');
        rows.push_back(row);
    }
    return rows;
}

// The files of a folder with their bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : testsupport::EnumeratedFiles(folder))
        files[name] = ReadWholeFile(folder + "\\" + name);
    return files;
}

imaging::DecodedPicture Decode(const std::string& bytes) {
    return imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// What a file holds besides the picture the encoder made: "" for a baseline JPEG of exactly the
// segments the encoder writes (JFIF, tables, one frame, one scan) ending at its EOI, else what
// else is there. Padding, by a segment or by bytes after the end, shows here.
std::string BeyondTheEncodersSegments(const std::string& jpeg) {
    auto byte = [&jpeg](size_t at) { return static_cast<uint8_t>(jpeg[at]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return "no SOI";
    size_t at = 2;
    for (;;) {
        if (at + 4 > jpeg.size() || byte(at) != 0xFF) return "a broken segment";
        const uint8_t marker = byte(at + 1);
        const size_t length = (size_t{byte(at + 2)} << 8) | byte(at + 3);
        if (marker == 0xDA) {
            at += 2 + length;
            break;
        }
        if (marker != 0xE0 && marker != 0xDB && marker != 0xC0 && marker != 0xC4)
            return "segment FF" + std::to_string(marker);
        at += 2 + length;
    }
    for (; at + 1 < jpeg.size(); ++at) {
        if (byte(at) != 0xFF || byte(at + 1) == 0x00) continue;
        if (byte(at + 1) != 0xD9) return "marker FF" + std::to_string(byte(at + 1)) + " in the scan";
        return at + 2 == jpeg.size() ? "" : std::to_string(jpeg.size() - at - 2) + " bytes after the EOI";
    }
    return "no EOI";
}

class RepairTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        SetPhotoRulesAnswer([this](const RulesChoice&) { return rulesAnswer; });
        SetWindowTextA(C(编辑框_线程数量), "5");
    }
    void TearDown() override {
        PreviewTest::TearDown();
        SetPhotoRulesAnswer(nullptr);
    }
    void ChooseRules(const PhotoRules& rules, const std::string& preset = "") {
        rulesAnswer = RulesChoice{preset, rules};
        Click(按钮_验证规格);
    }
    // The ID card's rules with the KB window widened to 14–40 KB.
    static PhotoRules IdCardRules() {
        PhotoRules rules = RulesFromPreset(*imaging::FindPhotoPreset("二代身份证"));
        rules.maxKb = 40;
        return rules;
    }
    // Repairs the grid's failed rows into the folder, and waits for the verification of it.
    void RepairInto(const TempFolder& folder) {
        folderAnswer = folder.Path();
        ASSERT_TRUE(ChooseRepair().shown);
    }
    std::string Counts() { return TextOf(C(标签_验证结果)); }

    std::optional<RulesChoice> rulesAnswer;
};

// The phone photos of the set-up, a copy cut short and a text file named .jpg, verified against the
// ID card's rules (every one fails), repaired into a new folder: every photo that decodes passes
// the verification of that folder, but for the flat screenshots, which hold too little detail to
// reach 14 KB at any quality and are never padded; the undecodable ones are named as such. The
// source folder is as it was. A second repair into the same folder writes "(2)" names beside the
// first ones and replaces none of them.
TEST_F(RepairTest, PhonePhotosAreRepairedToTheRulesAndPassTheirVerification) {
    const std::vector<ManifestRow> manifest = ReadManifest();
    if (manifest.empty()) GTEST_SKIP() << "no phone photos in " << PhonePhotos() << ": ctest's set-up makes them";
    TempFolder source("repair-source"), output("repair-output");
    std::set<std::string> expectedLines;
    std::set<std::string> repairedNames;
    for (const ManifestRow& row : manifest) {
        ASSERT_TRUE(CopyFileA((PhonePhotos() + row.file).c_str(), (source.Path() + "\\" + row.file).c_str(), FALSE));
        if (row.content == "screenshot")
            expectedLines.insert(row.file + "：最高质量仍低于 14 KB");
        else if (row.kind == "truncated")
            expectedLines.insert(row.file + "：无法解码");
        else
            repairedNames.insert(RepairedName(row.file));
    }
    const std::string first = ReadWholeFile(PhonePhotos() + manifest[0].file);
    source.File("IMG_cut.jpg", first.substr(0, first.size() * 2 / 5));
    source.File("notes.jpg", "not a picture");
    expectedLines.insert("IMG_cut.jpg：无法解码");
    expectedLines.insert("notes.jpg：无法解码");
    const std::map<std::string, std::string> sourceBefore = FolderBytes(source.Path());
    const int rows = static_cast<int>(sourceBefore.size());

    ChooseRules(IdCardRules(), "二代身份证");
    Scan(source);
    Verify();
    ASSERT_EQ(Counts(), "验证结果：成功：0 失败：" + std::to_string(rows));

    std::map<std::string, std::string> firstOutput;
    for (const char* pass : {"first repair", "second repair into the same folder"}) {
        SCOPED_TRACE(pass);
        messages.clear();
        if (!firstOutput.empty()) {
            Scan(source);
            Verify();
        }
        RepairInto(output);
        ASSERT_EQ(messages.size(), 1u);
        std::istringstream text(messages[0].text);
        std::string line;
        std::getline(text, line);
        EXPECT_EQ(line, "已修复 " + std::to_string(repairedNames.size()) + " 张，无法修复 " +
                            std::to_string(expectedLines.size()) + " 张");
        std::getline(text, line);
        EXPECT_EQ(line, "按人脸裁剪 0 张，按中心裁剪 " + std::to_string(repairedNames.size()) + " 张")
            << "phone photos of no one are cut around their centres";
        std::set<std::string> lines;
        while (std::getline(text, line)) lines.insert(line);
        EXPECT_EQ(lines, expectedLines);

        // The folder written, scanned and verified with the same rules: every file passes.
        const std::map<std::string, std::string> written = FolderBytes(output.Path());
        EXPECT_EQ(TextOf(C(编辑框_路径)), output.Path());
        EXPECT_EQ(Grid().RowCount(), static_cast<int>(written.size()) + 1);
        EXPECT_EQ(Counts(), "验证结果：成功：" + std::to_string(written.size()) + " 失败：0");
        EXPECT_EQ(FolderBytes(source.Path()), sourceBefore) << "the source folder is as it was";

        std::set<std::string> expectedNames;
        for (const std::string& name : repairedNames) {
            expectedNames.insert(name);
            if (!firstOutput.empty()) expectedNames.insert(NumberedName(name, 2));
        }
        std::set<std::string> names;
        for (const auto& [name, bytes] : written) {
            names.insert(name);
            SCOPED_TRACE(name);
            const imaging::DecodedPicture picture = Decode(bytes);
            EXPECT_EQ(picture.width, 358u);
            EXPECT_EQ(picture.height, 441u);
            EXPECT_EQ(imaging::JfifDpi(bytes), 350);
            EXPECT_EQ(BeyondTheEncodersSegments(bytes), "");
            EXPECT_GE(bytes.size(), 14u * 1024);
            EXPECT_LE(bytes.size(), 40u * 1024);
        }
        EXPECT_EQ(names, expectedNames);
        for (const auto& [name, bytes] : firstOutput) {
            const auto now = written.find(name);
            EXPECT_TRUE(now != written.end() && now->second == bytes) << name << " was replaced";
        }
        firstOutput = written;
    }
}

// Each orientation's photo (tests/support/OrientedJpeg.h: four colours of unequal sizes) repaired
// to exactly half its upright size: each quadrant's colour lands where the upright scene has it.
TEST_F(RepairTest, PhotosAreRepairedUpright) {
    using namespace orientedjpeg;
    TempFolder source("upright-source"), output("upright-output");
    for (int orientation = 1; orientation <= 8; ++orientation)
        source.File("o" + std::to_string(orientation) + ".jpg", Photo(orientation));
    PhotoRules half;
    half.minWidth = half.maxWidth = kSceneWidth / 2;
    half.minHeight = half.maxHeight = kSceneHeight / 2;
    ChooseRules(half);
    Scan(source);
    Verify();
    ASSERT_EQ(Counts(), "验证结果：成功：0 失败：8");
    RepairInto(output);
    ASSERT_EQ(Counts(), "验证结果：成功：8 失败：0");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const imaging::DecodedPicture picture =
            Decode(ReadWholeFile(output.Path() + "\\o" + std::to_string(orientation) + ".jpg"));
        ASSERT_EQ(picture.status, imaging::DecodeStatus::Ok);
        ASSERT_EQ(picture.width, kSceneWidth / 2);
        ASSERT_EQ(picture.height, kSceneHeight / 2);
        // Well inside each quadrant, at half the scene's scale.
        const uint32_t xs[2] = {kSplitX / 4, (kSplitX + kSceneWidth) / 4}, ys[2] = {kSplitY / 4, (kSplitY + kSceneHeight) / 4};
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const uint8_t* pixel = &picture.bgra[(size_t{ys[quadrant / 2]} * picture.width + xs[quadrant % 2]) * 4];
            const Rgb wanted = kQuadrants[quadrant];
            EXPECT_TRUE(std::abs(pixel[2] - wanted.r) < 24 && std::abs(pixel[1] - wanted.g) < 24 &&
                        std::abs(pixel[0] - wanted.b) < 24)
                << "quadrant " << quadrant << " is " << int(pixel[2]) << "," << int(pixel[1]) << "," << int(pixel[0]);
        }
    }
}

// Stopping: a timer the run's own passes dispatch stops the run once a few files are written.
enum class StopBy { Esc, Button, Close };
struct StopWatch {
    std::string folder;
    StopBy by = StopBy::Esc;
    HWND focus = nullptr, button = nullptr, window = nullptr;
    std::string buttonText;  // 按钮_验证图片's text when the stop was asked for
    bool asked = false;
};
StopWatch g_stop;

void CALLBACK StopOnceWritten(HWND, UINT, UINT_PTR, DWORD) {
    if (g_stop.asked || testsupport::EnumeratedFiles(g_stop.folder).size() < 3) return;
    g_stop.asked = true;
    g_stop.buttonText = TextOf(g_stop.button);
    switch (g_stop.by) {
    case StopBy::Esc:
        PostMessageA(g_stop.focus, WM_KEYDOWN, VK_ESCAPE, 0);  // as the keyboard sends it
        break;
    case StopBy::Button:
        PostMessageA(g_stop.button, BM_CLICK, 0, 0);
        break;
    case StopBy::Close:
        PostMessageA(g_stop.window, WM_CLOSE, 0, 0);
        break;
    }
}

// Esc, or a press on "停止", during a repair: no further file is taken up, the files under way are
// finished, the message says how many were written before the stop and how many were not reached,
// and the folder is verified all the same. A close of the window stops it too, and the window goes
// without a message once the files under way are written whole.
TEST_F(RepairTest, EscStopAndCloseEndARepair) {
    constexpr int kPhotos = 150;
    TempFolder source("stop-source");
    const std::string photo = orientedjpeg::Photo(6);
    for (int i = 0; i < kPhotos; ++i) source.File("p" + std::to_string(i) + ".jpg", photo);
    PhotoRules rules;
    rules.minWidth = rules.maxWidth = 100;
    rules.minHeight = rules.maxHeight = 100;
    ChooseRules(rules);
    for (const StopBy by : {StopBy::Esc, StopBy::Button, StopBy::Close}) {
        SCOPED_TRACE(by == StopBy::Esc ? "Esc" : by == StopBy::Button ? "停止" : "close");
        TempFolder output("stop-output");
        messages.clear();
        Scan(source);
        Verify();
        g_stop = {output.Path(), by, C(高级表格1), C(按钮_验证图片), window->Handle(), "", false};
        SetFocus(C(高级表格1));
        constexpr UINT_PTR kTimer = 78;
        SetTimer(window->Handle(), kTimer, 5, &StopOnceWritten);
        RepairInto(output);
        ASSERT_TRUE(g_stop.asked) << "the repair ended before the stop";
        EXPECT_EQ(g_stop.buttonText, "停止");
        const std::vector<std::string> written = testsupport::EnumeratedFiles(output.Path());
        EXPECT_LT(written.size(), size_t{kPhotos}) << "files were taken up after the stop";
        for (const std::string& name : written)
            EXPECT_EQ(Decode(ReadWholeFile(output.Path() + "\\" + name)).status, imaging::DecodeStatus::Ok) << name;
        if (by == StopBy::Close) {
            EXPECT_EQ(MainWindow::Current(), nullptr) << "the window went";
            EXPECT_TRUE(messages.empty());
            EXPECT_FALSE(TheRunOwner().Busy());
            break;
        }
        KillTimer(window->Handle(), kTimer);
        ASSERT_EQ(messages.size(), 1u);
        std::string expected = "任务已停止：停止前已修复 " + std::to_string(written.size()) + " 张，无法修复 0 张，未处理 " +
                               std::to_string(kPhotos - written.size()) + " 张";
        if (!written.empty()) expected += "\n按人脸裁剪 0 张，按中心裁剪 " + std::to_string(written.size()) + " 张";
        EXPECT_EQ(messages[0].text, expected);
        EXPECT_EQ(TextOf(C(编辑框_路径)), output.Path());
        EXPECT_EQ(Counts(), "验证结果：成功：" + std::to_string(written.size()) + " 失败：0");
        EXPECT_EQ(TextOf(C(按钮_验证图片)), "验证图片");
        EXPECT_FALSE(TheRunOwner().Busy());
    }
}

// The message names ten files that could not be repaired and counts the rest.
TEST_F(RepairTest, TheMessageNamesTenFilesAndCountsTheRest) {
    TempFolder source("many-source"), output("many-output");
    for (int i = 0; i < 13; ++i) source.File("t" + std::to_string(i + 10) + ".jpg", "not a picture");
    source.File("photo.jpg", orientedjpeg::Photo(1));
    PhotoRules rules;
    rules.minWidth = rules.maxWidth = 64;
    rules.minHeight = rules.maxHeight = 40;
    ChooseRules(rules);
    Scan(source);
    Verify();
    RepairInto(output);
    ASSERT_EQ(messages.size(), 1u);
    std::vector<std::string> lines;
    std::istringstream text(messages[0].text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "已修复 1 张，无法修复 13 张");
    EXPECT_EQ(lines[1], "按人脸裁剪 0 张，按中心裁剪 1 张");
    std::set<std::string> named(lines.begin() + 2, lines.end() - 1);
    EXPECT_EQ(named.size(), 10u);
    for (const std::string& line : named) EXPECT_EQ(line.substr(0, 1) + line.substr(3), "t.jpg：无法解码") << line;
    EXPECT_EQ(lines.back(), "等 3 张");
    EXPECT_EQ(Counts(), "验证结果：成功：1 失败：0");
}

// The item is offered only for failures the last verification found against rules still chosen,
// and never during a run; cancelling the folder does nothing.
TEST_F(RepairTest, TheItemIsGreyUnlessRulesFoundFailures) {
    TempFolder folder("menu-repair");
    folder.File("photo.jpg", orientedjpeg::Photo(1));  // 128 x 80, some 2 KB
    PhotoRules small, large;
    small.maxKb = 1;     // the photo breaks it
    large.maxKb = 1000;  // the photo keeps it
    struct Case {
        const char* what;
        std::optional<PhotoRules> before;  // chosen before the scan
        bool verify;
        std::optional<PhotoRules> after;  // chosen after the verification
        bool grey;
    };
    const Case cases[] = {
        {"scanned, not verified", small, false, std::nullopt, true},
        {"verified without rules, failed by the size limit", std::nullopt, true, std::nullopt, true},
        {"rules chosen after a verification without them", std::nullopt, true, small, true},
        {"verified with rules, a row failed", small, true, std::nullopt, false},
        {"verified with rules, every row passed", large, true, std::nullopt, true},
        {"rules emptied after the verification", small, true, PhotoRules(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseRules(c.before.value_or(PhotoRules()));
        SetWindowTextA(C(编辑框1), c.before ? "500" : "100");  // without rules, the size limit fails it
        Scan(folder);
        if (c.verify) Verify();
        if (c.after) ChooseRules(*c.after);
        const MenuSeen seen = RightClickGrid({VK_ESCAPE});
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.repairState & (MF_GRAYED | MF_DISABLED), c.grey ? MF_GRAYED : 0u);
    }
    // Offered again, then grey while any run is under way.
    ChooseRules(small);
    SetWindowTextA(C(编辑框1), "500");
    Scan(folder);
    Verify();
    {
        const RunOwner::Claim run = TheRunOwner().TryBegin(RunKind::BatchResize);
        ASSERT_TRUE(run.Held());
        EXPECT_EQ(RightClickGrid({VK_ESCAPE}).repairState & (MF_GRAYED | MF_DISABLED), MF_GRAYED);
    }
    // Chosen, with the folder cancelled: nothing is written, nothing runs, no message.
    browserTitles.clear();
    messages.clear();
    folderAnswer.clear();
    ASSERT_TRUE(ChooseRepair().shown);
    EXPECT_EQ(browserTitles, std::vector<std::string>{"选择修复后照片的存放目录"});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(C(编辑框_路径)), folder.Path());
    EXPECT_EQ(testsupport::EnumeratedFiles(folder.Path()).size(), 1u);
}

// Portraits of one person, one with the face off to the left, one stored sideways, and a group
// photo, repaired to the ID card's preset: a lone face is cut as the preset's rule places it (its
// share of the width, its centre at the rule's height, across the middle), the group around the
// centre; the message says how many went which way.
TEST_F(RepairTest, ALoneFaceIsCutAsThePresetPlacesIt) {
    const std::vector<testsupport::AnnotatedPicture> pictures =
        testsupport::ReadFaceLists(kFacesDir, {"training.xml"});
    ASSERT_FALSE(pictures.empty());
    const imaging::DecodedPicture source = testsupport::DecodeFile(kFacesDir + "/" + pictures[0].file);
    ASSERT_EQ(source.status, imaging::DecodeStatus::Ok);
    const imaging::DecodedPicture alone = testsupport::WithOnlyTheSubject(source, pictures[0], 0);
    TempFolder photos("faces-source"), output("faces-output");
    struct Portrait {
        const char* name;
        double centreX;
        int orientation;
    };
    const Portrait portraits[] = {{"middle", 0.5, 1}, {"left", 0.3, 1}, {"sideways", 0.5, 6}};
    for (const Portrait& p : portraits) {
        testsupport::PortraitPlan plan;
        plan.picture = &pictures[0];
        plan.width = 1500;
        plan.height = 2000;
        plan.share = 0.2;
        plan.centreX = p.centreX;
        plan.centreY = 0.4;
        plan.orientation = p.orientation;
        photos.File(std::string(p.name) + ".jpg", testsupport::MakePortrait(plan, alone).jpeg);
    }
    photos.File("group.jpg", ReadWholeFile(kFacesDir + "/2008_002506.jpg"));
    const imaging::PhotoPreset& card = *imaging::FindPhotoPreset("二代身份证");
    ChooseRules(IdCardRules(), card.name);
    Scan(photos);
    Verify();
    RepairInto(output);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "已修复 4 张，无法修复 0 张\n按人脸裁剪 3 张，按中心裁剪 1 张");

    imaging::FaceFinder finder;
    for (const Portrait& p : portraits) {
        SCOPED_TRACE(p.name);
        const imaging::DecodedPicture made = Decode(ReadWholeFile(output.Path() + "\\" + p.name + ".jpg"));
        ASSERT_EQ(made.status, imaging::DecodeStatus::Ok);
        ASSERT_EQ(made.width, 358u);
        const imaging::FaceSearch found = finder.Find(made.bgra.data(), made.bgra.size(), made.width, made.height);
        ASSERT_EQ(found.status, imaging::FaceSearchStatus::Ok);
        ASSERT_EQ(found.faces.size(), 1u);
        const imaging::FaceBox& face = found.faces[0];
        // Found again in the small file, the box moves by a detector cell or so.
        EXPECT_NEAR((face.left + face.width / 2.0) / made.width, 0.5, 0.05);
        EXPECT_NEAR((face.top + face.height / 2.0) / made.height, card.face.centreY, 0.05);
        EXPECT_NEAR(face.width / double(made.width), card.face.width, card.face.width * 0.15);
    }
}

}  // namespace
