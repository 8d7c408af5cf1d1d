#pragma once
#include <windows.h>

#include <cstdint>

// Bytes that threads hold at the same time, kept within a budget: a thread takes a share before
// it takes the memory and gives it back with the memory. A share that does not fit beside those
// held waits until it does, except that one share alone is always granted, however large, so a
// single large file still goes through on its own. Shares are granted in the order asked.
//
// Who may take shares, and the order that keeps it free of deadlock: a share is taken only inside
// a piece of work on the piece threads (concurrency/ParallelPieces.h), by the piece that reads, and
// a piece holding one waits for nothing but its own work. A thread that hands pieces out (a pool
// task, the scan's measuring thread) holds no share while it waits for them: the pieces ahead of
// its own in the queue may be waiting for a share, and would wait for ever for one it held. The
// window thread never takes one. Shares of a budget must not outlive it; the process-wide one is
// never destroyed.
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
