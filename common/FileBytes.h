#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Whole-file reads and the one safe writer of the program. Any thread.
//
// Reads let others read the file meanwhile but not change it. Nothing here throws: a file too
// large to hold in memory reads as unreadable, and so does every file of 2 GiB or more, without
// a byte of it read beyond a head: no picture the program takes is that large, and a folder of
// such files would otherwise take their size in memory.
constexpr unsigned long long kLargestFileRead = (2ULL << 30) - 1;

// The file's whole content; empty when it cannot be opened or read, or is too large to hold.
std::string ReadWholeFile(const std::string& path);

struct HeadedRead {
    bool complete = false;  // the head was accepted and the whole file read
    std::string bytes;      // the whole file when complete, otherwise what was read of the head
};
// Reads the file's first headBytes and hands them, with the file's size, to accepted; only when
// it says yes is memory taken for the rest. A file shorter than headBytes is never complete.
using HeadCheck = std::function<bool(const std::string& head, unsigned long long fileSize)>;
HeadedRead ReadWholeFileIfHead(const std::string& path, size_t headBytes, const HeadCheck& accepted);

// Creates or replaces the file with the bytes, never leaving a part-written file in its place:
// the bytes go to a temporary file in the same folder, which is moved over the target only once
// every byte was written, flushed and the file closed without error. A read-only file or a folder
// of that name is not replaced. True on success; on failure the target is as it was and the
// temporary file is gone. Until it is complete the temporary file is marked for deletion, and the
// end of the process waits for the few steps where it is not: a write cut short by the program's
// end leaves nothing behind either.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
// As WriteWholeFile, but the finished file is moved to the path only while nothing stands there:
// a file or folder of that name, even one made a moment before the move, is never replaced.
enum class NewFileWrite { Written, NameTaken, Failed };
NewFileWrite WriteNewFile(const std::string& path, const void* data, size_t size);

// Tests only: every write from now on fails once this many bytes of it went out, as on a full
// disk; SIZE_MAX restores normal writing.
void SimulateFullDiskForTests(size_t bytesBeforeFailure);
