#pragma once
#include <windows.h>

#include <cstdint>

// Bytes that threads hold at the same time, kept within a budget: a thread takes a share before
// it takes the memory and gives it back with the memory. A share that does not fit beside those
// held waits until it does, except that one share alone is always granted, however large, so a
// single large file still goes through on its own. Shares are granted in the order asked.
//
// Any thread may take shares, but only threads that may wait for others' work: worker tasks,
// never the window thread. A holder must never wait for a thread that might be waiting for a
// share. Shares of a budget must not outlive it; the process-wide one is never destroyed.
class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t bytes);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        ~Share();
        uint64_t Bytes() const { return bytes_; }

    private:
        friend class MemoryBudget;
        Share(MemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void GiveBack();
        MemoryBudget* budget_ = nullptr;
        uint64_t bytes_ = 0;
    };

    // Waits until the bytes fit beside the shares held, or none is held.
    Share Take(uint64_t bytes);
    uint64_t Held() const;
    // The most bytes held at one moment since the last call (tests).
    uint64_t TakePeakHeld();

private:
    void Release(uint64_t bytes);

    const uint64_t limit_;
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;
    uint64_t held_ = 0;
    uint64_t peak_ = 0;
};

// The file bytes that worker tasks hold at once: 512 MiB, or one file alone.
MemoryBudget& TheFileBudget();
