// The batch crop by faces on phone portraits, through the real window.
//
//   bench_facecrop make FACES PHOTOS COUNT     COUNT portraits of 12 megapixels (3000 x 4000
//                                              upright, the orientations going round all eight)
//                                              made from dlib's annotated pictures in FACES into
//                                              PHOTOS; files already there are kept
//   bench_facecrop run PHOTOS OUTPUT THREADS   every *.jpg of PHOTOS listed on the crop page and
//                                              cropped into OUTPUT as JPEG by a press of "批量裁剪"
//                                              with THREADS workers, timed from the press to the end
//                                              of the run; the process's peak memory; the window's
//                                              worst answer meanwhile
//   bench_facecrop search PHOTO                "自动"'s two halves on the photo as the view holds
//                                              it: the copy drawn on the window thread, and the
//                                              search its own thread makes (the best of 3 rounds,
//                                              after a first that builds the finder), and a batch
//                                              row's work on it but for the file's read and write
//
// Folders are Windows paths. The lines starting "rate=" and "peak=" are read by scripts/bench.sh.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/FileBytes.h"
#include "crop/FaceSearch.h"
#include "crop/batch/FaceCrop.h"
#include "crop/SourceList.h"
#include "crop/view/SpritePicture.h"

#include "PhonePortraits.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

double NowSeconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::vector<std::string> Photos(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.jpg").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

int MakePortraits(const std::string& faces, const std::string& folder, int count) {
    using namespace testsupport;
    const std::vector<AnnotatedPicture> pictures = ReadFaceLists(faces, {"training.xml", "testing.xml"});
    if (pictures.empty()) {
        std::printf("no annotated pictures in %s\n", faces.c_str());
        return 1;
    }
    std::vector<PortraitPlan> plans = PlanPortraits(pictures);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::map<std::string, imaging::DecodedPicture> sources;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "\\portrait-%03d.jpg", i);
        const std::string path = folder + name;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        PortraitPlan plan = plans[size_t(i) % plans.size()];
        // Every one 12 megapixels, as a phone held upright stores it.
        plan.width = 3000;
        plan.height = 4000;
        plan.orientation = 1 + i % 8;
        imaging::DecodedPicture& source = sources[plan.picture->file];
        if (source.bgra.empty()) source = DecodeFile(faces + "/" + plan.picture->file);
        if (source.status != imaging::DecodeStatus::Ok) return 1;
        const StoredPortrait portrait = MakePortrait(plan, WithOnlyTheSubject(source, *plan.picture, plan.face));
        if (portrait.jpeg.empty() || !WriteWholeFile(path, portrait.jpeg)) return 1;
        ++made;
    }
    std::printf("%d portraits made, %d kept\n", made, count - made);
    return 0;
}

// Sends the window an empty message every 20 ms from another thread and keeps the longest wait.
class ResponseWatch {
public:
    explicit ResponseWatch(HWND window) : window_(window), thread_([this] { Watch(); }) {}
    ~ResponseWatch() {
        stop_ = true;
        thread_.join();
    }
    double WorstMs() const { return worstMs_; }

private:
    void Watch() {
        while (!stop_) {
            const double start = NowSeconds();
            DWORD_PTR result = 0;
            SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            worstMs_ = std::max(worstMs_.load(), (NowSeconds() - start) * 1000);
            Sleep(20);
        }
    }
    HWND window_;
    std::atomic<bool> stop_{false};
    std::atomic<double> worstMs_{0};
    std::thread thread_;
};

int RunThroughTheWindow(const std::string& folder, const std::string& output, const std::string& threads) {
    const std::vector<std::string> names = Photos(folder);
    if (names.empty()) {
        std::printf("no *.jpg in %s\n", folder.c_str());
        return 1;
    }
    CreateGlobals();
    MainWindow* window = MainWindow::Create(GetModuleHandleA(nullptr));
    if (window == nullptr) return 1;
    window->SelectPage(TabPage::Crop);
    for (const std::string& name : names) window->Crop().AppendSourceRow(folder + "\\" + name, name, "");
    SetWindowTextA(window->Control(编辑框_裁剪图片存放路径), output.c_str());
    SetWindowTextA(window->Control(编辑框_修改分辨率线程), threads.c_str());
    SendMessageA(window->Control(单选框_JPEG格式), BM_CLICK, 0, 0);
    Pump();

    double seconds = 0, worstMs = 0;
    {
        ResponseWatch watch(window->Handle());
        const double start = NowSeconds();
        SendMessageA(window->Control(按钮_批量裁剪), BM_CLICK, 0, 0);
        while (window->Busy()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        seconds = NowSeconds() - start;
        worstMs = watch.WorstMs();
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    const HWND list = window->Control(超级列表框1);
    std::map<std::string, int> states;
    for (int row = 0; row < SourceRowCount(list); ++row) ++states[SourceCell(list, row, SourceImageRow::状态)];
    const int done = states["裁剪成功"];
    DestroyWindow(window->Handle());
    Pump();
    ReleaseGlobals();

    const double rate = static_cast<double>(names.size()) / seconds;
    const double peakMb = std::max(counters.PeakPagefileUsage, counters.PeakWorkingSetSize) / 1048576.0;
    std::printf(
        "program: %zu portraits cropped by their faces in %.2f s through the window with %s workers: %.2f pictures/s; "
        "%d rows cropped; peak commit %.0f MB, peak working set %.0f MB; the window answered within %.0f ms at "
        "worst\n",
        names.size(), seconds, threads.c_str(), rate, done, counters.PeakPagefileUsage / 1048576.0,
        counters.PeakWorkingSetSize / 1048576.0, worstMs);
    for (const auto& [state, count] : states) {
        if (state != "裁剪成功") std::printf("  %d rows: %s\n", count, state.c_str());
    }
    std::printf("rate=%.4f\npeak=%.1f\n", rate, peakMb);
    return 0;
}

int TimeOneSearch(const std::string& photo) {
    const std::string bytes = ReadWholeFile(photo);
    const SpritePicture picture = SpritePicture::Decode(bytes);
    if (picture.Empty()) return 1;
    const imaging::PictureSize upright{uint32_t(picture.Width()), uint32_t(picture.Height())};
    const imaging::PictureSize size = FaceSearchSize(upright);
    double copyBest = 1e9, searchBest = 1e9, first = 0;
    FaceFound found;
    for (int round = 0; round < 4; ++round) {
        double start = NowSeconds();
        const std::vector<uint8_t> copy = FaceSearchCopy(picture, size);
        if (round > 0) copyBest = std::min(copyBest, NowSeconds() - start);
        start = NowSeconds();
        found = FindFaceToPlace(copy, size, upright);
        (round == 0 ? first : searchBest) = round == 0 ? NowSeconds() - start : std::min(searchBest, NowSeconds() - start);
    }
    std::printf(
        "自动 on a %d x %d photo: the copy of %u x %u drawn on the window thread %.0f ms; the search on its own "
        "thread %.0f ms (the first, building the finder, %.0f ms); %s\n",
        picture.Width(), picture.Height(), size.width, size.height, copyBest * 1000, searchBest * 1000, first * 1000,
        found.choice.status == FaceChoiceStatus::Chosen ? "one face" : "no single face");
    // A batch row's whole work on the photo but for the read, the encoding and the write.
    double cropBest = 1e9;
    FaceCropFrame where;
    where.target = FaceTargetInFrame(where.frame);
    for (int round = 0; round < 3; ++round) {
        const double start = NowSeconds();
        const FaceCrop crop = CropByFace(bytes, where);
        cropBest = std::min(cropBest, NowSeconds() - start);
        if (crop.status != FaceCropStatus::Cropped) return 1;
    }
    std::printf("a batch row's decode, search, placement and drawing of it: %.0f ms on one thread\n",
                cropBest * 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "make") == 0) return MakePortraits(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "run") == 0) return RunThroughTheWindow(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "search") == 0) return TimeOneSearch(argv[2]);
    std::printf("usage: bench_facecrop make FACES PHOTOS COUNT | run PHOTOS OUTPUT THREADS | search PHOTO\n");
    return 2;
}
