// Whole-file reads and the safe writer.
#include "common/FileBytes.h"
#include "common/FolderFiles.h"

#include "../support/WindowTestSupport.h"

#include <windows.h>
#include <psapi.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {
using testsupport::TempFolder;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

size_t PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

class SimulatedFullDisk {
public:
    explicit SimulatedFullDisk(size_t after) { SimulateFullDiskForTests(after); }
    ~SimulatedFullDisk() { SimulateFullDiskForTests(SIZE_MAX); }
};

TEST(WriteWholeFile, CreatesAndReplacesFilesWholeLeavingNothingElseBehind) {
    TempFolder folder("write");
    const std::string path = folder.Path() + "\\list.txt";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"a new file", "first"},
                          {"replaced", std::string(3 << 20, 'x')},
                          {"emptied", ""},
                          {"bytes with zeros", std::string("a\0b\0", 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"list.txt"}) << "no temporary file is left";
    }
}

TEST(WriteWholeFile, AFailedWriteKeepsWhatStoodThere) {
    TempFolder folder("fail");
    const std::string path = folder.File("list.txt", "the earlier list");
    {
        // The disk fills up half way through the new content.
        SimulatedFullDisk full(1000);
        EXPECT_FALSE(WriteWholeFile(path, std::string(5000, 'n')));
    }
    EXPECT_EQ(ReadWholeFile(path), "the earlier list");
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"list.txt"});

    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(WriteWholeFile(path, "new")) << "a read-only file is not replaced";
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadWholeFile(path), "the earlier list");

    const std::string aFolder = folder.Folder("taken");
    EXPECT_FALSE(WriteWholeFile(aFolder, "new")) << "a folder of that name stays a folder";
    EXPECT_FALSE(WriteWholeFile(folder.Path() + "\\missing\\x.txt", "new"));
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u) << "only the list and the folder";
}

// Another program holding the target open for a moment (a virus scanner, the indexer) refuses the
// move over it: the write waits for it, about two seconds at most, and then keeps what stood there.
TEST(WriteWholeFile, ATargetHeldOpenForAMomentIsWaitedFor) {
    TempFolder folder("held");
    struct Case {
        const char* what;
        DWORD heldMs;
        bool replaced;
    };
    const Case cases[] = {{"held for 300 ms", 300, true}, {"held for 6 s", 6000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("photo.jpg", "the earlier picture");
        const HANDLE held =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread release([held, ms = c.heldMs] {
            Sleep(ms);
            CloseHandle(held);
        });
        const DWORD start = GetTickCount();
        EXPECT_EQ(WriteWholeFile(path, "the new picture"), c.replaced);
        const DWORD took = GetTickCount() - start;
        release.join();
        EXPECT_EQ(ReadWholeFile(path), c.replaced ? "the new picture" : "the earlier picture");
        if (!c.replaced) {
            EXPECT_GE(took, 1500u) << "given up only after waiting";
            EXPECT_LT(took, 5500u) << "not waited for as long as it was held";
        }
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"photo.jpg"}) << "no temporary file is left";
    }
}

// The writer that never replaces: whatever stands at the name stays, and nothing else is left.
TEST(WriteNewFile, WritesOnlyWhereNothingStands) {
    TempFolder folder("new");
    const std::string taken = folder.File("taken.jpg", "the user's picture");
    const std::string readOnly = folder.File("readonly.jpg", "kept");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string aFolder = folder.Folder("folder.jpg");
    struct Case {
        const char* what;
        std::string path;
        NewFileWrite result;
    };
    const Case cases[] = {{"a free name", folder.Path() + "\\free.jpg", NewFileWrite::Written},
                          {"a file", taken, NewFileWrite::NameTaken},
                          {"a read-only file", readOnly, NewFileWrite::NameTaken},
                          {"a folder", aFolder, NewFileWrite::NameTaken},
                          {"a folder that does not exist", folder.Path() + "\\missing\\x.jpg", NewFileWrite::Failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteNewFile(c.path, "new", 3), c.result);
    }
    EXPECT_EQ(ReadWholeFile(folder.Path() + "\\free.jpg"), "new");
    EXPECT_EQ(ReadWholeFile(taken), "the user's picture");
    EXPECT_EQ(ReadWholeFile(readOnly), "kept");
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 4u) << "no temporary file is left";
}

// Writers after one name at the same moment each get a name of their own: the name is taken by the
// move itself, so none of them replaces what another wrote a moment before.
TEST(WriteUnderFreeName, WritersAfterOneNameAtOnceEachGetTheirOwn) {
    TempFolder folder("free");
    folder.File("photo.jpg", "the user's picture");
    folder.File("photo (3).jpg", "another");
    constexpr int kThreads = 6, kEach = 20;
    std::vector<std::string> written[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&folder, &written, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string bytes = std::to_string(t) + "/" + std::to_string(i);
                written[t].push_back(WriteUnderFreeName(folder.Path() + "\\", "photo.jpg", bytes.data(), bytes.size()));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> paths;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            const std::string& path = written[t][size_t(i)];
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(ReadWholeFile(path), std::to_string(t) + "/" + std::to_string(i)) << path;
            paths.insert(path);
        }
    }
    EXPECT_EQ(paths.size(), size_t{kThreads * kEach});
    EXPECT_EQ(paths.count(folder.Path() + "\\photo (2).jpg"), 1u);
    EXPECT_EQ(paths.count(folder.Path() + "\\photo (3).jpg"), 0u);
    EXPECT_EQ(ReadWholeFile(folder.Path() + "\\photo.jpg"), "the user's picture");
    EXPECT_EQ(ReadWholeFile(folder.Path() + "\\photo (3).jpg"), "another");
    EXPECT_EQ(FilesIn(folder.Path()).size(), size_t{kThreads * kEach + 2}) << "no temporary file is left";
}

TEST(ReadWholeFile, MissingAndEmptyFilesReadAsNothing) {
    TempFolder folder("read");
    EXPECT_EQ(ReadWholeFile(folder.Path() + "\\none"), "");
    EXPECT_EQ(ReadWholeFile(folder.File("empty", "")), "");
    EXPECT_EQ(ReadWholeFile(folder.Path()), "") << "a folder";
}

// A file of 2 GiB or more is never read, whatever its head: no picture is that large.
TEST(ReadWholeFile, FilesOf2GiBOrMoreAreNeitherReadNorHeld) {
    TempFolder folder("large");
    const std::string huge = folder.SparseFile("huge.bmp", "BM", 2LL << 30);
    const std::string largest = folder.SparseFile("largest.bin", "BM", (2LL << 30) - 1);
    const size_t peakBefore = PeakMemory();
    const DWORD start = GetTickCount();
    EXPECT_EQ(ReadWholeFile(huge), "");
    const HeadedRead read = ReadWholeFileIfHead(huge, 2, [](const std::string&, unsigned long long) { return true; });
    EXPECT_FALSE(read.complete);
    EXPECT_EQ(read.bytes, "BM");
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_LT(PeakMemory() - peakBefore, 64u << 20);
    unsigned long long sizeSeen = 0;
    ReadWholeFileIfHead(largest, 2, [&](const std::string&, unsigned long long size) {
        sizeSeen = size;
        return false;
    });
    EXPECT_EQ(sizeSeen, kLargestFileRead) << "a byte less is offered to the caller";
}

TEST(ReadWholeFileIfHead, TakesMemoryForTheRestOnlyWhenTheHeadIsAccepted) {
    TempFolder folder("head");
    auto pictureHead = [](const std::string& head, unsigned long long) { return head.compare(0, 2, "BM") == 0; };
    struct Case {
        const char* what;
        std::string content;
        bool complete;
        std::string bytes;
    };
    const Case cases[] = {
        {"accepted", "BM and more", true, "BM and more"},
        {"refused", "XY and more", false, "XY and mo"},
        {"shorter than the head", "BM", false, "BM"},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeadedRead read = ReadWholeFileIfHead(folder.File("f", c.content), 9, pictureHead);
        EXPECT_EQ(read.complete, c.complete);
        EXPECT_EQ(read.bytes, c.bytes);
    }
    EXPECT_FALSE(ReadWholeFileIfHead(folder.Path() + "\\none", 8, pictureHead).complete);

    // A huge file whose head is refused costs neither its size in memory nor the time to read it.
    const std::string huge = folder.SparseFile("huge.bin", "XYZ", 1600LL << 20);
    const size_t peakBefore = PeakMemory();
    const DWORD start = GetTickCount();
    const HeadedRead read = ReadWholeFileIfHead(huge, 8, pictureHead);
    EXPECT_FALSE(read.complete);
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_LT(PeakMemory() - peakBefore, 64u << 20);
}

}  // namespace
