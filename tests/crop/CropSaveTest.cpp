// "裁剪图片" through the real window: what the crop view shows goes into the storage folder, and
// the source goes only when asked and when that is safe.
#include "CropViewFixture.h"
#include "ResizePictures.h"
#include "TestJpeg.h"
#include "../support/JpegChecks.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "common/TimeText.h"
#include "crop/CropPage.h"
#include "crop/LogPanel.h"
#include "imaging/encode/JpegEncoder.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
using croptest::CropViewTest;
using croptest::Pump;
using croptest::ReadRendered;
using croptest::TempFolder;

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class CropSaveTest : public CropViewTest {
protected:
    // A picture loaded into the view as a click on its row loads it; gives its path.
    std::string Load(const std::string& name) {
        const std::string path = PictureFile(name, croptest::BmpBytes(40, 30));
        ClickNewRow(path);
        return path;
    }
    void SetStorage(const std::string& folder) { SetWindowTextA(C(编辑框_裁剪图片存放路径), folder.c_str()); }
    void TickDeletion(bool on) {
        SendMessageA(C(选择框_删除原路径图片), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Save() {
        messages.clear();
        Click(按钮_裁剪图片);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const int count = static_cast<int>(SendMessageA(C(列表框_日志), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[512] = {};
            SendMessageA(C(列表框_日志), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            lines.push_back(std::string(text).substr(FormatNow().size()));
        }
        return lines;
    }
    std::string Said() const { return messages.empty() ? std::string() : messages.back().text; }
    TempFolder storage{"crops"};
};

TEST_F(CropSaveTest, TheCropIsNamedByThePicturesFirstNamePartAndHoldsTheWholeView) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"photo.jpg", "photo.jpg"}, {"a.b.c.jpg", "a.jpg"}, {".x.jpg", ".jpg"}, {"noext", "noext.jpg"}};
    SetStorage(storage.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.name);
        SetWindowTextA(C(编辑框_裁剪图片存放路径), storage.Path().c_str());
        Save();
        const std::string saved = ReadWholeFile(storage.Path() + "\\" + c.file);
        ASSERT_EQ(saved.size(), 316u * 372 * 4 + 54);
        EXPECT_EQ(saved.substr(0, 2), "BM");
        EXPECT_EQ(croptest::Le32(saved, 2), 316u * 372 * 4 + 54) << "bfSize";
        EXPECT_EQ(saved, View().RenderRegion(0, 0, 316, 372, View().BackgroundColor()));
        EXPECT_EQ(LogLines(), std::vector<std::string>{" 修改图片成功"});
        EXPECT_EQ(Said(), "保存成功");
    }
    EXPECT_EQ(FirstNamePart(""), "");
}

TEST_F(CropSaveTest, TheSavedPixelsAreWhatTheViewShowsAfterADragAZoomAndATurn) {
    Load("moved.bmp");
    SendMessageA(ViewWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(ViewWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 90));
    SendMessageA(ViewWindow(), WM_LBUTTONUP, 0, MAKELPARAM(70, 90));
    for (int i = 0; i < 5; ++i) Click(超级按钮_放大);
    Click(超级按钮_旋转);
    SetStorage(storage.Path());
    Save();
    const croptest::Rendered saved = ReadRendered(ReadWholeFile(storage.Path() + "\\moved.jpg"));
    const croptest::Rendered shown = RenderAll();
    ASSERT_EQ(saved.width, 316);
    EXPECT_EQ(saved.pixels, shown.pixels);
    int picture = 0;
    for (uint32_t p : saved.pixels) picture += p != croptest::kWhite;
    // 40 × 30 at 500 thousandths, turned: 15 × 20 pixels of the picture, the rest white.
    EXPECT_EQ(picture, 15 * 20) << "the moved, zoomed and turned picture is in it";
}

TEST_F(CropSaveTest, NothingLoadedYetSavesThePlaceholderAsTheViewDrawsIt) {
    SetStorage(storage.Path());
    Save();
    const std::string saved = ReadWholeFile(storage.Path() + "\\.jpg");
    EXPECT_EQ(saved, View().RenderRegion(0, 0, 316, 372, View().BackgroundColor()));
    EXPECT_EQ(Said(), "保存成功");
}

// Another file of the crop's name is replaced only when the user says so; otherwise the crop takes
// the first free numbered name, which the log and the message give.
TEST_F(CropSaveTest, AFileOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* what;
        int answer;
        std::vector<std::string> taken;  // besides same.jpg
        const char* written;
    };
    const Case cases[] = {
        {"yes", IDYES, {}, "same.jpg"},
        {"no", IDNO, {}, "same (2).jpg"},
        {"no, with (2) taken too", IDNO, {"same (2).jpg"}, "same (3).jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder into("crops-taken");
        Load("same.bmp");
        const std::string earlier = into.File("same.jpg", "an earlier crop");
        for (const std::string& name : c.taken) into.File(name, "taken");
        SetStorage(into.Path() + "\\");  // a folder given with its separator takes no second one
        questionAnswer = c.answer;
        Save();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "已存在同名文件：same.jpg，是否覆盖？");
        EXPECT_EQ(messages[0].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        const std::string written = into.Path() + "\\" + c.written;
        EXPECT_EQ(ReadWholeFile(written).size(), 316u * 372 * 4 + 54);
        if (c.answer == IDYES) {
            EXPECT_EQ(Said(), "保存成功");
            EXPECT_EQ(LogLines(), std::vector<std::string>{" 修改图片成功"});
        } else {
            EXPECT_EQ(ReadWholeFile(earlier), "an earlier crop");
            EXPECT_EQ(Said(), "保存成功，已保存为：" + written);
            EXPECT_EQ(LogLines(), std::vector<std::string>{" 修改图片成功：" + written});
        }
        for (const std::string& name : c.taken) EXPECT_EQ(ReadWholeFile(into.Path() + "\\" + name), "taken");
    }
    questionAnswer = IDYES;
}

// Two sources of one first name part, each deleted after its crop: the second crop must not take
// the place of the first, whose source is gone for good.
TEST_F(CropSaveTest, TwoSourcesOfOneNameWithDeletionKeepBothCrops) {
    SetStorage(storage.Path());
    TickDeletion(true);
    questionAnswer = IDNO;
    const std::string first = Load("张三.身份证.jpg");
    Save();
    EXPECT_EQ(Said(), "文件已删除");
    const std::string firstCrop = ReadWholeFile(storage.Path() + "\\张三.jpg");
    ASSERT_EQ(firstCrop.size(), 316u * 372 * 4 + 54);
    // The second picture, shown elsewhere in the view, so its crop differs from the first.
    const std::string second = PictureFile("张三.户口.jpg", croptest::BmpBytes(90, 70));
    ClickNewRow(second);
    Save();
    const std::string secondCrop = storage.Path() + "\\张三 (2).jpg";
    EXPECT_EQ(messages.front().text, "已存在同名文件：张三.jpg，是否覆盖？");
    EXPECT_EQ(Said(), "文件已删除，已保存为：" + secondCrop);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{" 修改图片成功：" + secondCrop, " 文件已删除"}));
    EXPECT_TRUE(ReadWholeFile(storage.Path() + "\\张三.jpg") == firstCrop) << "the first crop is kept";
    EXPECT_EQ(ReadWholeFile(secondCrop), View().RenderRegion(0, 0, 316, 372, View().BackgroundColor()));
    EXPECT_FALSE(IsFile(first));
    EXPECT_FALSE(IsFile(second));
    questionAnswer = IDYES;
}

// The source's folder as the storage folder, where another picture already has the crop's name.
TEST_F(CropSaveTest, ACropBesideANamesakeInItsOwnFolderKeepsTheNamesake) {
    const std::string original = croptest::BmpBytes(20, 20);
    const std::string namesake = PictureFile("001.jpg", original);
    const std::string source = PictureFile("001.png", croptest::BmpBytes(40, 30));
    ClickNewRow(source);
    SetStorage(folder.Path());
    questionAnswer = IDNO;
    Save();
    questionAnswer = IDYES;
    EXPECT_TRUE(ReadWholeFile(namesake) == original) << "001.jpg is the user's, not the crop's";
    EXPECT_EQ(ReadWholeFile(folder.Path() + "\\001 (2).jpg").size(), 316u * 372 * 4 + 54);
    EXPECT_TRUE(IsFile(source));
}

// Memory that runs out while the JPEG is made: a failure with its reason, no file, the source kept.
TEST_F(CropSaveTest, AJpegThatRunsOutOfMemoryWritesNothingAndKeepsTheSource) {
    const std::string source = Load("oom.bmp");
    SetStorage(storage.Path());
    TickDeletion(true);
    Click(单选框_JPEG格式);
    imaging::SimulateJpegEncoderOutOfMemoryForTests(true);
    Save();
    imaging::SimulateJpegEncoderOutOfMemoryForTests(false);
    Click(单选框_BMP格式);
    const std::string target = storage.Path() + "\\oom.jpg";
    EXPECT_EQ(Said(), "保存失败：" + target + "，内存不足");
    EXPECT_EQ(LogLines(), std::vector<std::string>{" 保存图片失败：内存不足"});
    EXPECT_FALSE(IsFile(target));
    EXPECT_TRUE(IsFile(source));
}

TEST_F(CropSaveTest, WhatEachStateOfTheFormSays) {
    struct Case {
        const char* what;
        bool storage, tick, clearSource, removeSource;
        const char* message;
        std::vector<std::string> log;
        bool sourceStays;
    };
    const Case cases[] = {
        {"no storage folder", false, true, false, false, "请选择存放路径", {}, true},
        {"deletion not ticked", true, false, false, false, "保存成功", {" 修改图片成功"}, true},
        {"deletion ticked", true, true, false, false, "文件已删除", {" 修改图片成功", " 文件已删除"}, false},
        {"no source path", true, true, true, false, "没有删除路径", {" 修改图片成功"}, true},
        {"the source is missing", true, true, false, true, "文件不存在，删除失败", {" 修改图片成功"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Load(std::string("s") + std::to_string(&c - cases) + ".bmp");
        AppendLogLine(C(列表框_日志), "an earlier line");
        SetStorage(c.storage ? storage.Path() : "");
        TickDeletion(c.tick);
        if (c.clearSource) SetWindowTextA(C(编辑框_裁剪图片原路径), "");
        if (c.removeSource) DeleteFileA(source.c_str());
        Save();
        EXPECT_EQ(Said(), c.message);
        EXPECT_EQ(messages[0].caption, "信息：");
        EXPECT_EQ(LogLines(), c.log) << "the log was cleared first";
        EXPECT_EQ(IsFile(source), c.sourceStays);
        const std::string crop = storage.Path() + "\\s" + std::to_string(&c - cases) + ".jpg";
        EXPECT_EQ(IsFile(crop), c.storage) << "the crop is written whenever a folder is given";
    }
}

// The mends: a write that fails keeps everything as it was and says so; a crop written over its
// own source is not deleted; a source that will not go is given up after about 2 seconds.
TEST_F(CropSaveTest, AWriteThatFailsKeepsTheEarlierFileAndTheSource) {
    struct Case {
        const char* what;
        std::function<void()> block;
    };
    const std::string target = storage.Path() + "\\locked.jpg";
    const Case cases[] = {
        {"a read-only file of that name",
         [&] {
             storage.File("locked.jpg", "the earlier crop");
             SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
         }},
        {"a folder of that name", [&] { storage.Folder("locked.jpg"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Load("locked.bmp");
        c.block();
        SetStorage(storage.Path());
        TickDeletion(true);
        Save();
        EXPECT_EQ(Said(), "保存失败：" + target);
        EXPECT_EQ(LogLines(), std::vector<std::string>{" 保存图片失败"});
        EXPECT_TRUE(IsFile(source)) << "nothing is deleted after a failed write";
        if (IsFile(target)) {
            EXPECT_EQ(ReadWholeFile(target), "the earlier crop");
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(target.c_str());
        } else {
            RemoveDirectoryA(target.c_str());
        }
    }
}

TEST_F(CropSaveTest, ACropWrittenOverItsOwnSourceIsKept) {
    const std::string source = Load("self.jpg");
    struct Case {
        const char* what;
        std::string folder;
    };
    std::string upper = folder.Path();
    CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    const Case cases[] = {{"the same folder", folder.Path()},
                          {"the same folder in capitals", upper},
                          {"the same folder by a detour", folder.Path() + "\\.\\sub\\.."}};
    CreateDirectoryA((folder.Path() + "\\sub").c_str(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetStorage(c.folder);
        TickDeletion(true);
        Save();
        EXPECT_EQ(Said(), "保存成功");
        EXPECT_EQ(ReadWholeFile(source).size(), 316u * 372 * 4 + 54) << "the crop replaced the source and stays";
    }
}

// The source's own folder as the storage folder: the crop would replace the original, which only
// the deletion of a source the view shows allows.
TEST_F(CropSaveTest, TheOriginalInTheStorageFolderIsReplacedOnlyWhenItsDeletionWasAsked) {
    struct Case {
        const char* what;
        bool tick;
        bool decodes;
        bool replaced;
    };
    const Case cases[] = {{"deletion not ticked", false, true, false},
                          {"deletion ticked for a file the view cannot show", true, false, false},
                          {"deletion ticked", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string original = c.decodes ? croptest::BmpBytes(40, 30) : std::string("BM cut short", 12);
        const std::string source = PictureFile("photo.jpg", original);
        ClickNewRow(source);
        SetStorage(folder.Path());
        TickDeletion(c.tick);
        Save();
        if (c.replaced) {
            EXPECT_EQ(Said(), "保存成功");
            EXPECT_EQ(ReadWholeFile(source).size(), 316u * 372 * 4 + 54);
        } else {
            EXPECT_EQ(Said(), "未保存：存放的文件即原图片，请选择其他存放路径");
            EXPECT_EQ(LogLines(), std::vector<std::string>{" 未保存：存放的文件即原图片"});
            EXPECT_TRUE(ReadWholeFile(source) == original) << "the original byte for byte";
        }
        EXPECT_EQ(testsupport::EnumeratedFiles(folder.Path()), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(messages.size(), 1u);
    }
}

// The boxes name a file whose picture the view does not show: the crop is written, the file kept.
TEST_F(CropSaveTest, TheSourceIsKeptWhenTheViewDoesNotShowItsPicture) {
    const std::string photo = croptest::JpegBytes(640, 480, [](int y, unsigned char* rgb) {
        for (int x = 0; x < 640 * 3; ++x) rgb[x] = static_cast<unsigned char>((x * 7 + y * 13) ^ (x * y));
    });
    ASSERT_GT(photo.size(), 20000u);
    struct Case {
        const char* what;
        std::string content;
        bool dropAnother;
    };
    const Case cases[] = {
        {"a photo cut short by a failed copy", photo.substr(0, 9000), false},
        {"a picture beyond the decoders' pixel cap", testsupport::PngHeaderOnly(40000, 40000), false},
        {"a picture dropped over the one clicked", photo, true},
    };
    const std::string dropped = PictureFile("dropped.bmp", croptest::BmpBytes(50, 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = PictureFile("source.jpg", c.content);
        ClickNewRow(source);
        if (c.dropAnother) {
            ASSERT_TRUE(SpriteNow().drawn) << "the clicked photo is shown";
            DropOnView({dropped});
            ASSERT_TRUE(SpriteNow().drawn) << "the dropped picture is shown";
        } else {
            ASSERT_FALSE(SpriteNow().drawn);
        }
        ASSERT_EQ(testsupport::TextOf(C(编辑框_裁剪图片原路径)), source);
        SetStorage(storage.Path());
        TickDeletion(true);
        Save();
        EXPECT_EQ(Said(), "保存成功，原图片未删除：视图未显示该图片");
        EXPECT_EQ(LogLines(), (std::vector<std::string>{" 修改图片成功", " 原图片未删除：视图未显示该图片"}));
        EXPECT_TRUE(ReadWholeFile(source) == c.content) << "the source is kept byte for byte";
        EXPECT_TRUE(ReadWholeFile(storage.Path() + "\\source.jpg") ==
                    View().RenderRegion(0, 0, 316, 372, View().BackgroundColor()))
            << "the crop of what the view shows is written";
    }
    // Once a click has shown the picture again, the same save deletes it.
    const std::string source = PictureFile("source.jpg", photo);
    ClickNewRow(source);
    Save();
    EXPECT_EQ(Said(), "文件已删除");
    EXPECT_FALSE(IsFile(source));
}

TEST_F(CropSaveTest, ASourceThatWillNotGoIsGivenUpWhileTheWindowKeepsAnswering) {
    struct Case {
        const char* what;
        bool readOnly;
    };
    for (const Case& c : {Case{"read-only", true}, Case{"held open by another program", false}}) {
        SCOPED_TRACE(c.what);
        const std::string source = Load(c.readOnly ? "readonly.bmp" : "held.bmp");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        SetStorage(storage.Path());
        TickDeletion(true);
        // Another thread asks the window a question every 50 ms meanwhile.
        std::atomic<bool> stop{false}, stopped{false};
        std::atomic<DWORD> slowest{0};
        std::thread asker([&] {
            while (!stop) {
                const DWORD start = GetTickCount();
                SendMessageTimeoutA(window->Handle(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr);
                slowest = std::max<DWORD>(slowest, GetTickCount() - start);
                Sleep(50);
            }
            stopped = true;
        });
        const DWORD start = GetTickCount();
        Save();
        const DWORD took = GetTickCount() - start;
        stop = true;
        // A question asked as the save returned is answered here, not left waiting on the join.
        while (!stopped) {
            Pump();
            Sleep(1);
        }
        asker.join();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(Said(), "文件删除失败");
        EXPECT_EQ(LogLines(), (std::vector<std::string>{" 修改图片成功", " 文件删除失败"}));
        EXPECT_TRUE(IsFile(source));
        EXPECT_EQ((GetFileAttributesA(source.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly)
            << "its attributes are never changed to force it";
        EXPECT_GE(took, 1900u);
        EXPECT_LT(took, 6000u);
        EXPECT_LT(slowest.load(), 1000u) << "the window answered while it waited";
        SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(CropSaveTest, TheStorageFolderIsChosenWithItsTitleAndACancelChangesNothing) {
    SetStorage("C:\\before");
    folderAnswer = "";
    Click(按钮_存放路径);
    EXPECT_EQ(testsupport::TextOf(C(编辑框_裁剪图片存放路径)), "C:\\before");
    folderAnswer = storage.Path();
    Click(按钮_存放路径);
    EXPECT_EQ(testsupport::TextOf(C(编辑框_裁剪图片存放路径)), storage.Path());
    ASSERT_EQ(browserTitles.size(), 2u);
    EXPECT_EQ(browserTitles[0], "选择裁剪图片存放路径");
}

// The view's pixels as RGB, top row first, for comparing with a JPEG read back.
testsupport::RgbPixels RgbOf(const croptest::Rendered& rendered) {
    testsupport::RgbPixels pixels;
    pixels.width = static_cast<uint32_t>(rendered.width);
    pixels.height = static_cast<uint32_t>(rendered.height);
    for (uint32_t p : rendered.pixels) {
        pixels.rgb.push_back(static_cast<uint8_t>(p >> 16));
        pixels.rgb.push_back(static_cast<uint8_t>(p >> 8));
        pixels.rgb.push_back(static_cast<uint8_t>(p));
    }
    return pixels;
}

// The page's output choice, through its controls: BMP (the start) writes the view's BMP file
// image as before; JPEG a baseline JPEG file within the size at the DPI; a size no quality reaches
// is a failure that writes nothing and keeps the source; and the choice holds from the save after
// it was changed.
TEST_F(CropSaveTest, TheOutputChoiceGivesBmpOrAJpegWithinTheSizeAtTheDpi) {
    EXPECT_TRUE(SendMessageA(C(单选框_BMP格式), BM_GETCHECK, 0, 0) == BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(C(编辑框_大小限制)));
    EXPECT_FALSE(IsWindowEnabled(C(编辑框_DPI)));
    EXPECT_EQ(croptest::TextOf(C(编辑框_DPI)), "300");
    const std::string source = PictureFile("photo.jpg", resizetest::PortraitJpeg(1200, 1600));
    ClickNewRow(source);
    for (int i = 0; i < 5; ++i) Click(超级按钮_放大);  // 500 thousandths: the photo fills the view
    SetStorage(storage.Path());
    const std::string target = storage.Path() + "\\photo.jpg";
    const testsupport::RgbPixels shown = RgbOf(RenderAll());

    struct Case {
        const char* what;
        bool jpeg;
        const char* limitKb;
        const char* dpi;
        int dpiWritten;
        double minPsnr;
    };
    const Case cases[] = {
        {"JPEG without a limit", true, "", "300", 300, 35},
        {"JPEG within 12 KB at 96 DPI", true, "12", "96", 96, 33},
        {"BMP again", false, "12", "96", 0, 0},
        {"JPEG within 8 KB", true, "8", "300", 300, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(c.jpeg ? 单选框_JPEG格式 : 单选框_BMP格式);
        EXPECT_EQ(IsWindowEnabled(C(编辑框_大小限制)) != FALSE, c.jpeg);
        SetWindowTextA(C(编辑框_大小限制), c.limitKb);
        SetWindowTextA(C(编辑框_DPI), c.dpi);
        Save();
        EXPECT_EQ(Said(), "保存成功");
        const std::string saved = ReadWholeFile(target);
        if (!c.jpeg) {
            EXPECT_TRUE(saved == View().RenderRegion(0, 0, 316, 372, View().BackgroundColor())) << "the bytes of BMP";
            continue;
        }
        ASSERT_GE(saved.size(), 2u);
        EXPECT_EQ(saved.substr(0, 2), "\xFF\xD8");
        if (*c.limitKb) {
            EXPECT_LE(saved.size(), static_cast<size_t>(std::atoi(c.limitKb) * 1024));
        }
        EXPECT_EQ(imaging::JfifDpi(saved), c.dpiWritten);
        const testsupport::RgbPixels read = testsupport::ReadWithLibjpeg(saved);
        ASSERT_EQ(read.width, 316u);
        ASSERT_EQ(read.height, 372u);
        EXPECT_TRUE(testsupport::ReadWithOwnDecoder(saved).rgb == read.rgb) << "the program reads what libjpeg reads";
        const double psnr = testsupport::Psnr(read, shown);
        std::printf("%s: %zu bytes, PSNR %.1f dB\n", c.what, saved.size(), psnr);
        EXPECT_GE(psnr, c.minPsnr);
    }

    // No quality reaches 1 KB: nothing is written, the earlier file stays, and the source is not
    // deleted although that was asked.
    const std::string before = ReadWholeFile(target);
    Click(单选框_JPEG格式);
    SetWindowTextA(C(编辑框_大小限制), "1");
    TickDeletion(true);
    Save();
    EXPECT_EQ(Said(), "保存失败：" + target + "，最低质量仍超过 1 KB");
    EXPECT_EQ(LogLines(), std::vector<std::string>{" 保存图片失败：最低质量仍超过 1 KB"});
    EXPECT_TRUE(ReadWholeFile(target) == before) << "the earlier file stays";
    EXPECT_TRUE(IsFile(source));
    EXPECT_EQ(testsupport::EnumeratedFiles(storage.Path()), std::vector<std::string>{"photo.jpg"})
        << "no temporary file";
}

}  // namespace
