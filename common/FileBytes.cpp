#include "common/FileBytes.h"

#include "common/PathText.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace {
constexpr DWORD kChunk = 1u << 24;
std::atomic<size_t> g_fullDiskAfter{SIZE_MAX};

// The steps of a write during which its temporary file exists without being marked for deletion:
// from its creation to its mark, and from its unmark to its move. The end of the process waits
// for the steps under way and lets no other begin, so that it takes every unfinished temporary
// file with it. Plain static data: valid from any thread at any time.
SRWLOCK g_unmarkedSteps = SRWLOCK_INIT;

class UnmarkedStep {
public:
    UnmarkedStep() { AcquireSRWLockShared(&g_unmarkedSteps); }
    ~UnmarkedStep() { ReleaseSRWLockShared(&g_unmarkedSteps); }
    UnmarkedStep(const UnmarkedStep&) = delete;
    UnmarkedStep& operator=(const UnmarkedStep&) = delete;
};

// exit() runs static destructors on the ending thread before the process takes the others: a
// worker abandoned at the close then stays in its write, with its file marked, and never moves on.
struct StepsClosedAtExit {
    ~StepsClosedAtExit() { AcquireSRWLockExclusive(&g_unmarkedSteps); }
} g_stepsClosedAtExit;

bool MarkForDeletion(HANDLE file, bool deletion) {
    FILE_DISPOSITION_INFO info = {};
    info.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != FALSE;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // A write the system could not finish may show only here.
    bool Close() {
        if (!Valid()) return true;
        const bool closed = CloseHandle(handle_) != FALSE;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
}

// Reads into bytes from offset `from` to its end; false when the file ended or failed first.
bool ReadInto(HANDLE file, std::string& bytes, size_t from) {
    size_t done = from;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kChunk));
        DWORD read = 0;
        if (!ReadFile(file, &bytes[done], chunk, &read, nullptr) || read == 0) {
            bytes.resize(done);
            return false;
        }
        done += read;
    }
    return true;
}

bool Resize(std::string& bytes, unsigned long long size) {
    if (size >= bytes.max_size()) return false;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
    const size_t limit = g_fullDiskAfter.load();
    size_t done = 0;
    while (done < size) {
        if (done >= limit) return false;
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, kChunk));
        if (limit != SIZE_MAX) chunk = static_cast<DWORD>(std::min<size_t>(chunk, limit - done));
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}
}  // namespace

std::string ReadWholeFile(const std::string& path) {
    return ReadWholeFileIfHead(path, 0, [](const std::string&, unsigned long long) { return true; }).bytes;
}

HeadedRead ReadWholeFileIfHead(const std::string& path, size_t headBytes, const HeadCheck& accepted) {
    HeadedRead result;
    FileHandle file(OpenForReading(path));
    if (!file.Valid()) return result;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return result;
    const unsigned long long total = static_cast<unsigned long long>(size.QuadPart);
    if (!Resize(result.bytes, std::min<unsigned long long>(headBytes, total))) return result;
    if (!ReadInto(file.Get(), result.bytes, 0) || result.bytes.size() < headBytes) return result;
    if (total > kLargestFileRead || !accepted(result.bytes, total)) return result;
    const size_t head = result.bytes.size();
    if (!Resize(result.bytes, total)) {
        result.bytes.clear();  // too large to hold: as unreadable as a missing file
        return result;
    }
    ReadInto(file.Get(), result.bytes, head);  // a file cut short meanwhile keeps what was read
    result.complete = true;
    return result;
}

namespace {
// The move needs delete access to the target and to the temporary file. A virus scanner, the
// search indexer or a thumbnail handler that has either open for a moment refuses it with a
// sharing violation or a denied access: the move is tried again for about two seconds before it
// counts as failed.
constexpr DWORD kMovePatienceMs = 2000;
constexpr DWORD kMoveRetryMs = 50;

bool MoveOver(const char* temporary, const std::string& path, bool replace) {
    const DWORD flags = (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    const DWORD start = GetTickCount();
    for (;;) {
        if (MoveFileExA(temporary, path.c_str(), flags)) return true;
        const DWORD error = GetLastError();
        const bool held =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!held || GetTickCount() - start >= kMovePatienceMs) return false;
        Sleep(kMoveRetryMs);
    }
}
}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

namespace {
bool WriteFileSafely(const std::string& path, const void* data, size_t size, bool replace) {
    // A read-only file stays as it is, as a write into it would; a move alone might replace it.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    const size_t after = AfterLastBackslash(path);
    const std::string folder = after == 0 ? std::string(".") : path.substr(0, after);
    char temporary[MAX_PATH] = {};
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool marked = false;
    {
        const UnmarkedStep step;
        if (GetTempFileNameA(folder.c_str(), "qlm", 0, temporary) == 0) return false;
        handle =
            CreateFileA(temporary, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DeleteFileA(temporary);
            return false;
        }
        // Until it is complete the file goes with its handle, so a write cut short by the end of
        // the process (a task abandoned at the window's close) leaves nothing behind.
        marked = MarkForDeletion(handle, true);
    }
    FileHandle file(handle);
    const bool written = WriteAll(file.Get(), static_cast<const char*>(data), size) && FlushFileBuffers(file.Get());
    const UnmarkedStep step;
    if (written && (!marked || MarkForDeletion(file.Get(), false)) && file.Close() && MoveOver(temporary, path, replace))
        return true;
    file.Close();
    DeleteFileA(temporary);  // gone already when it was still marked
    return false;
}
}  // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    return WriteFileSafely(path, data, size, true);
}

bool WriteNewFile(const std::string& path, const void* data, size_t size) {
    return WriteFileSafely(path, data, size, false);
}

void SimulateFullDiskForTests(size_t bytesBeforeFailure) { g_fullDiskAfter = bytesBeforeFailure; }
