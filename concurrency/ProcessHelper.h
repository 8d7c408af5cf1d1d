#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Stateless process utilities; any thread may call them.
class ProcessHelper {
public:
    ProcessHelper() = default;
    ~ProcessHelper() = default;

    // Sends EM_SETCUEBANNER (shown also while focused) with the text converted from code page 936.
    LRESULT SetCueBanner(const char* text, HWND edit);
    // Asks the system to drop as many pages as it can from the working set; failures are ignored.
    // On Windows that is every page of the process, which it then faults back in: the program
    // trims once after a run, a scan or a crop view load, never per file or task.
    void TrimWorkingSet();
    // UTF-16 bytes of a code-page text, terminating zero included; empty when not convertible.
    std::string ToUtf16(const char* text, UINT codePage = 936);
};

// How many times TrimWorkingSet was called in this process (tests).
uint64_t TrimWorkingSetCalls();
