#include "concurrency/ProcessHelper.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_trims{0};
}  // namespace

void ProcessHelper::TrimWorkingSet() {
    ++g_trims;
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

uint64_t TrimWorkingSetCalls() { return g_trims; }

std::wstring ProcessHelper::ToUtf16(const char* text, UINT codePage) {
    if (text == nullptr) return {};
    const int units = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &wide[0], units);
    wide.pop_back();  // the terminator the count included; c_str() gives it back
    return wide;
}
