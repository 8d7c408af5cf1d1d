// "自动", "加载时自动定位" and "批量裁剪" through the real window, on phone portraits made from
// dlib's annotated pictures (tests/support/PhonePortraits.h), whose known face box says where the
// face really is.
#include "CropViewFixture.h"
#include "ResizePictures.h"

#include "common/FileBytes.h"
#include "common/TimeText.h"
#include "concurrency/ProcessObjects.h"
#include "crop/CropPage.h"
#include "crop/FacePlacement.h"
#include "crop/FaceSearch.h"
#include "crop/LogPanel.h"
#include "imaging/FaceFinder.h"
#include "imaging/PhotoPresets.h"
#include "imaging/decode/PictureDecoder.h"
#include "verify/PhotoRules.h"

#include "../support/PhonePortraits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {
using croptest::Pump;
using croptest::Rendered;
using croptest::ReadRendered;
using croptest::TempFolder;
using testsupport::Box;

const std::string kFacesDir = QUILLMERE_DLIB_FACES_DIR;

// Where the face must land: the finder's box is not the annotation's (imaging/FaceRule.h), so the
// known face's centre may stand off the target by this share of the face's drawn width, and its
// width off the target's by this share; a picture left where it loaded misses by far more.
constexpr double kCentreTolerance = 0.15;
constexpr double kWidthTolerance = 0.25;

struct Portrait {
    std::string jpeg;
    Box face;  // upright pixels
    uint32_t width = 0, height = 0;
};

// A portrait of the first face of dlib's first training picture, the face's width `share` of the
// picture's, stored under the orientation.
Portrait MakeFacePortrait(uint32_t width, uint32_t height, double share, int orientation) {
    static const std::vector<testsupport::AnnotatedPicture> pictures =
        testsupport::ReadFaceLists(kFacesDir, {"training.xml"});
    static const imaging::DecodedPicture source = testsupport::DecodeFile(kFacesDir + "/" + pictures.at(0).file);
    testsupport::PortraitPlan plan;
    plan.picture = &pictures.at(0);
    plan.width = width;
    plan.height = height;
    plan.share = share;
    plan.centreX = 0.45;
    plan.centreY = 0.4;
    plan.orientation = orientation;
    const testsupport::StoredPortrait made =
        testsupport::MakePortrait(plan, testsupport::WithOnlyTheSubject(source, pictures.at(0), 0));
    return {made.jpeg, made.face, width, height};
}

class FaceCropTest : public croptest::CropViewTest {
protected:
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const int count = static_cast<int>(SendMessageA(C(列表框_日志), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[1024] = {};
            SendMessageA(C(列表框_日志), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            lines.push_back(std::string(text).substr(FormatNow().size()));
        }
        return lines;
    }
    void Tick(ControlId id, bool on) { SendMessageA(C(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    std::vector<std::string> States() const { return Column(SourceImageRow::状态); }

    // Where the portrait's known face lands in the plain frame as the view now shows the picture,
    // against the target: the centre's distance in the face's drawn widths and the width's share off.
    struct Landing {
        double centre = 0, width = 0;
    };
    Landing Land(const Portrait& portrait) const {
        const CropView::SpriteState s = SpriteNow();
        const double toX = double(s.drawnWidth) / portrait.width, toY = double(s.drawnHeight) / portrait.height;
        const double cx = s.x + (portrait.face.left + portrait.face.width / 2) * toX;
        const double cy = s.y + (portrait.face.top + portrait.face.height / 2) * toY;
        const FaceTarget target = PlainFrameFaceTarget();
        const double wanted = target.width * kPlainFrame.width;
        const double drawn = portrait.face.width * toX;
        return {std::hypot(cx - kPlainFrame.width / 2.0, cy - target.centreY * kPlainFrame.height) / drawn,
                drawn / wanted - 1};
    }
};

// "自动" on a phone portrait, stored as taken and as a phone held sideways stores it (orientation
// 6): the picture stands upright, unturned, its known face at the frame's target; nothing is
// logged, and the user can zoom it further from there.
TEST_F(FaceCropTest, AutoPutsTheFaceAtItsTarget) {
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const Portrait portrait = MakeFacePortrait(1500, 2000, 0.25, orientation);
        ASSERT_FALSE(portrait.jpeg.empty());
        ClickNewRow(PictureFile("portrait" + std::to_string(orientation) + ".jpg", portrait.jpeg));
        ASSERT_EQ(SpriteNow().pictureWidth, 1500) << "shown upright";
        EXPECT_EQ(State().zoomPermille, 250);
        SendMessageA(C(列表框_日志), LB_RESETCONTENT, 0, 0);
        Click(超级按钮_自动);
        EXPECT_EQ(SpriteNow().angle, 0);
        EXPECT_EQ(SpriteNow().scaleX, State().zoomPermille);
        const Landing landing = Land(portrait);
        EXPECT_LE(landing.centre, kCentreTolerance);
        EXPECT_LE(std::fabs(landing.width), kWidthTolerance);
        EXPECT_EQ(LogLines(), std::vector<std::string>{});
        const int placed = State().zoomPermille;
        Click(超级按钮_放大);
        EXPECT_EQ(State().zoomPermille, placed + 50);
    }
}

// A press that places nothing: no picture loaded yet (the placeholder), no face, several faces of
// a size. The picture stays where it is, and the log says why.
TEST_F(FaceCropTest, APressThatFindsNoSingleFaceLeavesThePictureWhereItIs) {
    struct Case {
        const char* what;
        std::string file;  // empty: nothing loaded
        std::vector<std::string> log;
    };
    const std::string group = ReadWholeFile(kFacesDir + "/2008_002506.jpg");
    ASSERT_FALSE(group.empty());
    const Case cases[] = {
        {"nothing loaded", "", {}},
        {"a landscape", PictureFile("landscape.jpg", resizetest::PhotoJpeg(1600, 1200)), {" 未检测到人脸"}},
        {"a group", PictureFile("group.jpg", group), {" 检测到多张人脸"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) ClickNewRow(c.file);
        // Somewhere of the user's own.
        SendMessageA(ViewWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(ViewWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 50));
        SendMessageA(ViewWindow(), WM_LBUTTONUP, 0, MAKELPARAM(30, 50));
        const CropView::SpriteState before = SpriteNow();
        SendMessageA(C(列表框_日志), LB_RESETCONTENT, 0, 0);
        Click(超级按钮_自动);
        const CropView::SpriteState after = SpriteNow();
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.scaleX, before.scaleX);
        EXPECT_EQ(after.angle, before.angle);
        EXPECT_EQ(LogLines(), c.log);
    }
}

// A face too small or too large for the zoom's limits is placed as well as they allow, centred on
// the target, and the log says so.
TEST_F(FaceCropTest, AFaceBeyondTheZoomsLimitsIsPlacedAtTheLimit) {
    struct Case {
        uint32_t width, height;
        double share;
        int zoom;
        const char* log;
    };
    const Case cases[] = {{400, 520, 0.2, 2000, " 人脸过小，已按最大倍数放大"},
                          {3000, 3750, 0.85, 100, " 人脸过大，已按最小倍数缩小"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const Portrait portrait = MakeFacePortrait(c.width, c.height, c.share, 1);
        ClickNewRow(PictureFile("limit" + std::to_string(c.zoom) + ".jpg", portrait.jpeg));
        SendMessageA(C(列表框_日志), LB_RESETCONTENT, 0, 0);
        Click(超级按钮_自动);
        EXPECT_EQ(State().zoomPermille, c.zoom);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
        EXPECT_LE(Land(portrait).centre, kCentreTolerance) << "centred on the target all the same";
    }
}

// Ticked, every picture loaded is placed by its face; unticked, it loads as ever (a quarter of its
// size at the previous place). A search still under way when another picture loads, or when the
// window closes, touches neither.
TEST_F(FaceCropTest, TheBoxPlacesEveryLoadedPictureAndAStaleSearchTouchesNothing) {
    const Portrait portrait = MakeFacePortrait(1500, 2000, 0.25, 6);
    const std::string face = PictureFile("face.jpg", portrait.jpeg);
    const std::string plain = PictureFile("plain.jpg", resizetest::PhotoJpeg(800, 600));
    EXPECT_FALSE(SendMessageA(C(选择框_加载时自动定位), BM_GETCHECK, 0, 0)) << "unticked at the start";
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        Tick(选择框_加载时自动定位, ticked);
        ClickNewRow(plain);
        ClickNewRow(face);
        ASSERT_TRUE(WaitWhileBusy());
        if (ticked) {
            EXPECT_LE(Land(portrait).centre, kCentreTolerance);
            EXPECT_LE(std::fabs(Land(portrait).width), kWidthTolerance);
        } else {
            EXPECT_EQ(State().zoomPermille, 250);
        }
    }
    // A press, then at once another picture: the face found is not put on it.
    Tick(选择框_加载时自动定位, false);
    ClickNewRow(face);
    SendMessageA(C(超级按钮_自动), BM_CLICK, 0, 0);
    ClickNewRow(plain);
    const CropView::SpriteState loaded = SpriteNow();
    SendMessageA(C(列表框_日志), LB_RESETCONTENT, 0, 0);
    ASSERT_TRUE(WaitWhileBusy());
    EXPECT_EQ(State().zoomPermille, 250);
    EXPECT_EQ(SpriteNow().scaleX, loaded.scaleX);
    EXPECT_EQ(SpriteNow().x, loaded.x);
    EXPECT_EQ(SpriteNow().y, loaded.y);
    EXPECT_EQ(LogLines(), std::vector<std::string>{}) << "no word about the other picture's search";
    // A press, then the close: the window goes, the search's end finds nothing to touch.
    ClickNewRow(face);
    SendMessageA(C(超级按钮_自动), BM_CLICK, 0, 0);
    DestroyWindow(window->Handle());
    window = nullptr;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    EXPECT_EQ(MainWindow::Current(), nullptr);
}

class BatchCropTest : public FaceCropTest {
protected:
    void SetStorage(const std::string& folder) { SetWindowTextA(C(编辑框_裁剪图片存放路径), folder.c_str()); }
    void Append(const std::string& path) { window->Crop().AppendSourceRow(path, LastPathPart(path), ""); }
    static bool IsFile(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// Three portraits (one stored sideways), a landscape without a face and a file that is no picture,
// with a file of the first portrait's crop name already in the storage folder and "删除原路径图片"
// ticked: each portrait cropped into its own file (the taken name not replaced, the next free one
// taken, the log naming it), each row marked, one log line a picture, only the cropped sources
// deleted; the row without a face is done by hand afterwards.
TEST_F(BatchCropTest, EveryPendingRowIsCroppedByItsFaceOrSaysWhyNot) {
    TempFolder sources("batch-sources"), storage("batch-storage");
    const std::string taken = storage.File("p1.jpg", "the user's own");
    const std::vector<std::string> paths = {
        sources.File("p1.jpg", MakeFacePortrait(1200, 1600, 0.3, 1).jpeg),
        sources.File("p2.jpg", MakeFacePortrait(1200, 1600, 0.25, 6).jpeg),
        sources.File("landscape.jpg", resizetest::PhotoJpeg(1600, 1200)),
        sources.File("broken.jpg", "no picture at all"),
        sources.File("p3.jpg", MakeFacePortrait(1500, 2000, 0.2, 3).jpeg),
    };
    for (const std::string& path : paths) Append(path);
    SetStorage(storage.Path());
    Tick(选择框_删除原路径图片, true);
    Click(按钮_批量裁剪);

    EXPECT_EQ(States(), (std::vector<std::string>{"裁剪成功", "裁剪成功", "未检测到人脸", "无法解码", "裁剪成功"}));
    const std::string into = storage.Path() + "\\";
    EXPECT_EQ(ReadWholeFile(taken), "the user's own");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 6u);
    std::vector<std::string> perPicture(lines.begin(), lines.end() - 1);
    std::sort(perPicture.begin(), perPicture.end());
    std::vector<std::string> expected = {" 未检测到人脸：landscape.jpg", " 裁剪失败：broken.jpg（无法解码）",
                                         " 裁剪成功：" + into + "p1 (2).jpg，原图片已删除",
                                         " 裁剪成功：" + into + "p2.jpg，原图片已删除",
                                         " 裁剪成功：" + into + "p3.jpg，原图片已删除"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(perPicture, expected) << "in the order the rows ended";
    EXPECT_EQ(lines.back(), " 任务已完成");
    for (const char* name : {"p1 (2).jpg", "p2.jpg", "p3.jpg"}) {
        const Rendered crop = ReadRendered(ReadWholeFile(into + name));
        EXPECT_EQ(crop.width, kPlainFrame.width) << name;
        EXPECT_EQ(crop.height, kPlainFrame.height) << name;
    }
    EXPECT_EQ(testsupport::EnumeratedFiles(storage.Path()).size(), 4u);
    EXPECT_FALSE(IsFile(paths[0]));
    EXPECT_FALSE(IsFile(paths[1]));
    EXPECT_TRUE(IsFile(paths[2])) << "not cropped: kept";
    EXPECT_TRUE(IsFile(paths[3]));
    EXPECT_FALSE(IsFile(paths[4]));

    // Nothing is pending now: a second press writes nothing.
    Click(按钮_批量裁剪);
    EXPECT_EQ(testsupport::EnumeratedFiles(storage.Path()).size(), 4u);
    // The row without a face, cropped by hand, is done.
    Tick(选择框_删除原路径图片, false);
    ClickRow(2);
    Click(按钮_裁剪图片);
    EXPECT_EQ(States()[2], "裁剪成功");
}

// Without a storage folder the batch says so as "裁剪图片" does, and crops nothing.
TEST_F(BatchCropTest, WithoutAStorageFolderNothingRuns) {
    TempFolder sources("batch-nofolder");
    Append(sources.File("p.jpg", MakeFacePortrait(600, 800, 0.3, 1).jpeg));
    messages.clear();
    Click(按钮_批量裁剪);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "请选择存放路径");
    EXPECT_EQ(States(), std::vector<std::string>{""});
    EXPECT_FALSE(TheRunOwner().Busy());
}

// The batch's crop of a picture is what "自动" then "裁剪图片" save for it: the same placement and
// drawing, from a decode shrunk by DCT scaling instead of the whole one, so the pixels agree to
// within that decode's rounding.
TEST_F(BatchCropTest, ARowsCropIsWhatAutoThenTheSaveWouldWrite) {
    TempFolder sources("batch-same"), byHand("batch-same-hand"), byBatch("batch-same-batch");
    const std::string path = sources.File("same.jpg", MakeFacePortrait(3000, 4000, 0.22, 6).jpeg);
    ClickNewRow(path);
    Click(超级按钮_自动);
    SetStorage(byHand.Path());
    Click(按钮_裁剪图片);
    SetStorage(byBatch.Path());
    Click(按钮_批量裁剪);
    ASSERT_EQ(States(), std::vector<std::string>{"裁剪成功"});
    const Rendered hand = ReadRendered(ReadWholeFile(byHand.Path() + "\\same.jpg"));
    const Rendered batch = ReadRendered(ReadWholeFile(byBatch.Path() + "\\same.jpg"));
    ASSERT_EQ(hand.width, kPlainFrame.width);
    ASSERT_EQ(batch.width, hand.width);
    ASSERT_EQ(batch.height, hand.height);
    double sum = 0;
    int strayed = 0;
    for (size_t i = 0; i < hand.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(int((hand.pixels[i] >> shift) & 0xFF) - int((batch.pixels[i] >> shift) & 0xFF));
            sum += d;
            strayed += d > 24;
        }
    }
    const double mean = sum / (3.0 * hand.pixels.size());
    std::printf("batch against 自动 + 裁剪图片: mean difference %.2f levels, %d channels off by more than 24\n", mean,
                strayed);
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(strayed, int(hand.pixels.size() / 1000));
}

// What the run showed while it went, seen from a timer its own waits dispatch.
struct BatchWatch {
    HWND button = nullptr, focus = nullptr;
    bool stopWithEsc = false, stopAsked = false;
    std::vector<std::string> captions;
};
BatchWatch g_batchWatch;

void CALLBACK WatchBatch(HWND, UINT, UINT_PTR, DWORD) {
    BatchWatch& w = g_batchWatch;
    w.captions.push_back(croptest::TextOf(w.button));
    if (w.stopAsked) return;
    const SourceRows& rows = MainWindow::Current()->Crop().Rows();
    if (rows.FindRowByCell("裁剪成功", SourceImageRow::状态) < 0) return;
    w.stopAsked = true;
    if (w.stopWithEsc) {
        PostMessageA(w.focus, WM_KEYDOWN, VK_ESCAPE, 0);
    } else {
        PostMessageA(w.button, BM_CLICK, 0, 0);
    }
}

// Esc, or the button while it reads "停止": no further row goes out, those out are finished, the
// rest stay pending, and the next press crops exactly those.
TEST_F(BatchCropTest, EscAndTheStopButtonEndTheRunAndTheNextPressGoesOn) {
    constexpr int kRows = 24;
    TempFolder sources("batch-stop");
    const std::string jpeg = MakeFacePortrait(900, 1200, 0.3, 1).jpeg;
    for (int i = 0; i < kRows; ++i) Append(sources.File("p" + std::to_string(i) + ".jpg", jpeg));
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "停止");
        TempFolder storage(esc ? "batch-stop-esc" : "batch-stop-button");
        SetStorage(storage.Path());
        Click(按钮_清除标识);
        g_batchWatch = BatchWatch();
        g_batchWatch.button = C(按钮_批量裁剪);
        g_batchWatch.focus = List();
        g_batchWatch.stopWithEsc = esc;
        SetFocus(List());
        SetTimer(window->Handle(), 79, 10, &WatchBatch);
        Click(按钮_批量裁剪);
        KillTimer(window->Handle(), 79);
        ASSERT_TRUE(g_batchWatch.stopAsked) << "the run ended before the stop";
        EXPECT_NE(std::find(g_batchWatch.captions.begin(), g_batchWatch.captions.end(), "停止"),
                  g_batchWatch.captions.end());
        EXPECT_EQ(croptest::TextOf(C(按钮_批量裁剪)), "批量裁剪");
        const std::vector<std::string> states = States();
        const int done = int(std::count(states.begin(), states.end(), "裁剪成功"));
        const int pending = int(std::count(states.begin(), states.end(), ""));
        EXPECT_GT(pending, 0) << "rows were handed out after the stop";
        EXPECT_EQ(done + pending, kRows) << "every row is done or pending, none left running";
        EXPECT_EQ(testsupport::EnumeratedFiles(storage.Path()).size(), size_t(done));
        EXPECT_EQ(LogLines().back(), " 任务已停止");
        EXPECT_FALSE(TheRunOwner().Busy());

        Click(按钮_批量裁剪);
        EXPECT_EQ(States(), std::vector<std::string>(kRows, "裁剪成功"));
        EXPECT_EQ(testsupport::EnumeratedFiles(storage.Path()).size(), size_t(kRows));
        EXPECT_EQ(LogLines().back(), " 任务已完成");
    }
}

// A close during the run stops it: the rows out are finished and written whole, the window goes
// once they have reported, and no temporary file is left behind.
TEST_F(BatchCropTest, ACloseDuringTheRunWaitsForTheRowsOutAndLeavesOnlyWholeCrops) {
    constexpr int kRows = 16;
    TempFolder sources("batch-close"), storage("batch-close-out");
    const std::string jpeg = MakeFacePortrait(900, 1200, 0.3, 1).jpeg;
    for (int i = 0; i < kRows; ++i) Append(sources.File("p" + std::to_string(i) + ".jpg", jpeg));
    SetStorage(storage.Path());
    SendMessageA(C(按钮_批量裁剪), BM_CLICK, 0, 0);
    ASSERT_TRUE(TheRunOwner().Busy());
    PostMessageA(window->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(testsupport::WaitUntil([] { return MainWindow::Current() == nullptr; }, 120000))
        << "the window went once the run had ended";
    window = nullptr;
    EXPECT_FALSE(TheRunOwner().Busy());
    const std::vector<std::string> files = testsupport::EnumeratedFiles(storage.Path());
    EXPECT_LT(files.size(), size_t(kRows)) << "the close stopped the run";
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.substr(name.size() - 4), ".jpg") << "no temporary file is left";
        EXPECT_EQ(ReadRendered(ReadWholeFile(storage.Path() + "\\" + name)).width, kPlainFrame.width);
    }
}

// Under the identity card's preset the batch writes what "裁剪图片" would: the preset's frame at its
// size, a JPEG that keeps every rule of the preset (size, KB window, DPI, baseline, upright), the
// face where the preset's rule puts it.
TEST_F(BatchCropTest, UnderAPresetEachCropKeepsItsRules) {
    TempFolder sources("batch-preset"), storage("batch-preset-out");
    Append(sources.File("p.jpg", MakeFacePortrait(1500, 2000, 0.25, 6).jpeg));
    SetStorage(storage.Path());
    const HWND combo = C(组合框_照片规格);
    const imaging::PhotoPreset& card = *imaging::FindPhotoPreset("二代身份证");
    const int wanted = static_cast<int>(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(card.name)));
    ASSERT_GT(wanted, 0);
    SetFocus(combo);
    for (int guard = 0; guard < 10 && SendMessageA(combo, CB_GETCURSEL, 0, 0) < wanted; ++guard) {
        SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(combo, WM_KEYUP, VK_DOWN, 0);
        Pump();
    }
    ASSERT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), wanted);
    Click(按钮_批量裁剪);

    EXPECT_EQ(States(), std::vector<std::string>{"裁剪成功"});
    const std::string file = ReadWholeFile(storage.Path() + "\\p.jpg");
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const imaging::DecodedPicture made = imaging::DecodePicture(bytes, file.size());
    ASSERT_EQ(made.status, imaging::DecodeStatus::Ok);
    EXPECT_EQ(FirstBrokenRule(RulesFromPreset(card), PhotoFactsOf(file, int(made.width), int(made.height))), "");
    const imaging::FaceSearch found =
        imaging::SharedFaceFinder().Find(made.bgra.data(), made.bgra.size(), made.width, made.height);
    ASSERT_EQ(found.status, imaging::FaceSearchStatus::Ok);
    ASSERT_EQ(found.faces.size(), 1u);
    const imaging::FaceBox& face = found.faces[0];
    EXPECT_NEAR((face.left + face.width / 2.0) / made.width, 0.5, 0.05);
    EXPECT_NEAR((face.top + face.height / 2.0) / made.height, card.face.centreY, 0.05);
    EXPECT_NEAR(face.width / double(made.width), card.face.width, card.face.width * 0.15);
}

}  // namespace
