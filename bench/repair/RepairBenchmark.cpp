// "修复不合格照片…" on a folder of phone photos, through the real window, against the ID card's
// rules with the KB window widened to 14–40 KB.
//
//   bench_repair run PHOTOS OUTPUT   PHOTOS scanned and verified (every photo fails), then the
//                                    failed rows repaired into OUTPUT, timed from the menu command
//                                    to the repair's message; then the window's own verification
//                                    of OUTPUT, whose passes are counted
//   bench_repair verify FOLDER       FOLDER scanned and verified with the same rules: how many
//                                    of its files pass (for another program's output)
//
// Folders are Windows paths. The lines starting "rate=" and "passed=" are read by scripts/bench.sh.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "imaging/PhotoPresets.h"
#include "ui/DialogSeam.h"
#include "ui/MessageBoxSeam.h"
#include "verify/RulesDialog.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

void WaitWhileBusy(const MainWindow& window) {
    while (window.Busy()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

std::string TextOf(HWND control) {
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

// "验证结果：成功：N 失败：M" read back as its two numbers.
void ReadCounts(const std::string& text, int& passed, int& failed) {
    passed = failed = -1;
    const std::string pass = "成功：", fail = "失败：";
    const size_t p = text.find(pass), f = text.find(fail);
    if (p != std::string::npos) passed = std::atoi(text.c_str() + p + pass.size());
    if (f != std::string::npos) failed = std::atoi(text.c_str() + f + fail.size());
}

// The numbers of a text in their order: "已修复 n 张，无法修复 m 张…" gives n, m….
std::vector<int> NumbersIn(const std::string& text) {
    std::vector<int> numbers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
        numbers.push_back(std::atoi(text.c_str() + i));
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    return numbers;
}

class Session {
public:
    Session() {
        CreateGlobals();
        SetPhotoRulesAnswer([](const RulesChoice&) {
            RulesChoice choice;
            choice.preset = "二代身份证";
            choice.rules = RulesFromPreset(*imaging::FindPhotoPreset(choice.preset));
            choice.rules.maxKb = 40;
            return std::optional<RulesChoice>(choice);
        });
        SetFolderBrowserAnswer([this](const std::string&) { return folderAnswer; });
        SetMessageBoxAnswer([this](const std::string& text, const std::string&, UINT) {
            lastMessage = text;
            messageAt = NowSeconds();
            return IDOK;
        });
        window = MainWindow::Create(GetModuleHandleA(nullptr));
        Pump();
    }
    ~Session() {
        if (window != nullptr) DestroyWindow(window->Handle());
        Pump();
        SetPhotoRulesAnswer(nullptr);
        SetFolderBrowserAnswer(nullptr);
        SetMessageBoxAnswer(nullptr);
        ReleaseGlobals();
    }
    void Click(ControlId id) {
        SendMessageA(window->Control(id), BM_CLICK, 0, 0);
        Pump();
        WaitWhileBusy(*window);
    }
    // Rules chosen, the folder scanned and verified; the counts of the verification.
    void Verify(const std::string& folder, int& passed, int& failed) {
        Click(按钮_验证规格);
        folderAnswer = folder;
        Click(按钮_选择);
        Click(按钮_验证图片);
        ReadCounts(TextOf(window->Control(标签_验证结果)), passed, failed);
    }

    MainWindow* window = nullptr;
    std::string folderAnswer, lastMessage;
    double messageAt = 0;
};

int RunThroughTheWindow(const std::string& photos, const std::string& output) {
    Session session;
    if (session.window == nullptr) return 1;
    int passed = 0, failed = 0;
    const double verifyStart = NowSeconds();
    session.Verify(photos, passed, failed);
    const double verifySeconds = NowSeconds() - verifyStart;
    if (failed <= 0) {
        std::printf("no photo failed the rules in %s\n", photos.c_str());
        return 1;
    }
    session.folderAnswer = output;
    const double start = NowSeconds();
    // The menu's command, as a choice of the item sends it.
    SendMessageA(session.window->Handle(), WM_COMMAND, MAKEWPARAM(菜单_修复不合格照片, 0), 0);
    WaitWhileBusy(*session.window);
    const double seconds = session.messageAt - start;
    int outputPassed = 0, outputFailed = 0;
    ReadCounts(TextOf(session.window->Control(标签_验证结果)), outputPassed, outputFailed);
    const std::vector<int> counts = NumbersIn(session.lastMessage.substr(0, session.lastMessage.find('\n')));
    const double rate = failed / seconds;
    std::printf("program: %d photos verified in %.2f s; the %d failed repaired through the window in %.2f s: "
                "%.2f pictures/s; %d repaired, %d not\n",
                passed + failed, verifySeconds, failed, seconds, rate, counts.size() > 0 ? counts[0] : -1,
                counts.size() > 1 ? counts[1] : -1);
    // The files it could not repair, and why (GBK: scripts/bench.sh shows it as UTF-8).
    const size_t reasons = session.lastMessage.find('\n');
    if (reasons != std::string::npos) std::printf("%s\n", session.lastMessage.substr(reasons + 1).c_str());
    std::printf("program: its output verified: %d pass, %d fail; %.1f %% of the photos pass\n", outputPassed,
                outputFailed, 100.0 * outputPassed / (passed + failed));
    std::printf("rate=%.4f\npassed=%d\n", rate, outputPassed);
    return 0;
}

int VerifyFolder(const std::string& folder) {
    Session session;
    if (session.window == nullptr) return 1;
    int passed = 0, failed = 0;
    session.Verify(folder, passed, failed);
    std::printf("passed=%d\nfailed=%d\n", passed, failed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "run") == 0) return RunThroughTheWindow(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "verify") == 0) return VerifyFolder(argv[2]);
    std::printf("usage: bench_repair run PHOTOS OUTPUT | verify FOLDER\n");
    return 2;
}
