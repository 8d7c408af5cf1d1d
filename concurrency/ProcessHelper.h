#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// Stateless process utilities; any thread may call them.
class ProcessHelper {
public:
    ProcessHelper() = default;
    ~ProcessHelper() = default;

    // Asks the system to drop as many pages as it can from the working set; failures are ignored.
    // On Windows that is every page of the process, which it then faults back in: the program
    // trims once after a run, a scan or a crop view load, never per file or task.
    void TrimWorkingSet();
    // A code-page text in UTF-16, without a terminating zero; empty when not convertible.
    std::wstring ToUtf16(const char* text, UINT codePage = 936);
};

// How many times TrimWorkingSet was called in this process (tests).
uint64_t TrimWorkingSetCalls();
