#include "ui/MessageBoxSeam.h"

#include "ui/ModalScope.h"

namespace {
MessageBoxAnswer& Answer() {
    static MessageBoxAnswer answer;
    return answer;
}

WideMessageAnswer& WideAnswer() {
    static WideMessageAnswer answer;
    return answer;
}
}  // namespace

int ShowInfoMessage(const std::string& text) {
    const char* caption = "信息：";
    const UINT style = MB_OK | MB_TASKMODAL;
    const ModalScope modal;
    if (Answer()) return Answer()(text, caption, style);
    return MessageBoxA(nullptr, text.c_str(), caption, style);
}

bool AskYesNo(const std::string& text) {
    const char* caption = "信息：";
    const UINT style = MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL;
    const ModalScope modal;
    if (Answer()) return Answer()(text, caption, style) == IDYES;
    return MessageBoxA(nullptr, text.c_str(), caption, style) == IDYES;
}

void SetMessageBoxAnswer(MessageBoxAnswer answer) { Answer() = std::move(answer); }

int ShowWideMessage(const std::wstring& text) {
    const ModalScope modal;
    if (WideAnswer()) return WideAnswer()(text);
    return MessageBoxW(nullptr, text.c_str(), L"\u4FE1\u606F\uFF1A", MB_OK | MB_TASKMODAL);  // 信息：
}

void SetWideMessageAnswer(WideMessageAnswer answer) { WideAnswer() = std::move(answer); }
