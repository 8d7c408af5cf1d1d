#include "concurrency/MemoryBudget.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(MemoryBudget, ASharePastTheBudgetWaitsUntilEnoughIsGivenBack) {
    MemoryBudget budget(100);
    struct Case {
        const char* what;
        std::vector<uint64_t> held;
        uint64_t asked;
        bool granted;
    };
    const Case cases[] = {
        {"within the budget beside others", {40, 30}, 30, true},
        {"past the budget beside others", {40, 30}, 31, false},
        {"larger than the whole budget with nothing held", {}, 5000, true},
        {"anything beside a share larger than the budget", {5000}, 1, false},
        {"nothing at all", {100}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shares = std::make_unique<std::vector<MemoryBudget::Share>>();
        for (uint64_t bytes : c.held) shares->push_back(budget.Take(bytes));
        std::atomic<bool> granted{false};
        std::thread taker([&] {
            MemoryBudget::Share share = budget.Take(c.asked);
            granted = true;
        });
        const DWORD start = GetTickCount();
        while (!granted && GetTickCount() - start < 200) Sleep(1);
        EXPECT_EQ(granted.load(), c.granted);
        shares.reset();  // a waiter goes through once they are given back
        taker.join();
        EXPECT_TRUE(granted);
        EXPECT_EQ(budget.Held(), 0u);
    }
}

TEST(MemoryBudget, ManyThreadsNeverHoldMoreThanTheBudgetAndALargeShareIsNotPassedOver) {
    MemoryBudget budget(1000);
    std::atomic<int> largeGranted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const uint64_t bytes = (t == 0 && i % 20 == 0) ? 900 : 100 + (t * 37 + i * 11) % 200;
                MemoryBudget::Share share = budget.Take(bytes);
                if (bytes == 900) ++largeGranted;
                Sleep(0);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(budget.TakePeakHeld(), 1000u);
    EXPECT_EQ(largeGranted.load(), 10);
    EXPECT_EQ(budget.Held(), 0u);
}

TEST(MemoryBudget, AShareMovesWithItsBytesAndIsGivenBackOnce) {
    MemoryBudget budget(100);
    MemoryBudget::Share a = budget.Take(60);
    MemoryBudget::Share b = std::move(a);
    EXPECT_EQ(a.Bytes(), 0u);
    EXPECT_EQ(b.Bytes(), 60u);
    EXPECT_EQ(budget.Held(), 60u);
    b = budget.Take(10);  // then the 60 go back
    EXPECT_EQ(budget.Held(), 10u);
    b = MemoryBudget::Share();
    EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
