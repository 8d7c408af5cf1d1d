#include "concurrency/CriticalLock.h"
#include "concurrency/ProcessHelper.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ProcessHelper, ToUtf16ConvertsCodePageText) {
    ProcessHelper helper;
    struct Case {
        const char* text;
        UINT codePage;
        std::wstring want;
    };
    const Case cases[] = {
        {"", 936, L""},
        {"A", 936, L"A"},
        {"\xD6\xD0", 936, L"\u4E2D"},  // 中 in GBK
        {"\xE4\xB8\xAD", CP_UTF8, L"\u4E2D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper.ToUtf16(c.text, c.codePage), c.want) << c.text;
    }
    EXPECT_TRUE(helper.ToUtf16(nullptr).empty());
}

TEST(CriticalLock, ReentrantForItsOwnerAndRefusedToOthers) {
    CriticalLock lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()) << "the owner may enter again";
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.Leave();
    lock.Leave();
    std::thread([&] {
        otherGotIt = lock.TryEnter();
        if (otherGotIt) lock.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
