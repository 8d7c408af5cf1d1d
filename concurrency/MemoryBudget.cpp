#include "concurrency/MemoryBudget.h"

#include <algorithm>
#include <utility>

MemoryBudget::MemoryBudget(uint64_t bytes) : limit_(bytes) {}

MemoryBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        GiveBack();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Share::~Share() { GiveBack(); }

void MemoryBudget::Share::GiveBack() {
    if (budget_ != nullptr) budget_->Release(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

MemoryBudget::Share MemoryBudget::Take(uint64_t bytes) {
    AcquireSRWLockExclusive(&lock_);
    // In the order asked, so that a large share is not passed over for ever by small ones.
    const uint64_t ticket = nextTicket_++;
    auto fits = [&] { return held_ == 0 || bytes <= limit_ - std::min(held_, limit_); };
    while (ticket != serving_ || !fits()) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    ++serving_;
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);  // the next in line may fit too
    return Share(this, bytes);
}

void MemoryBudget::Release(uint64_t bytes) {
    AcquireSRWLockExclusive(&lock_);
    held_ -= bytes;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
}

uint64_t MemoryBudget::Held() const {
    AcquireSRWLockShared(&lock_);
    const uint64_t held = held_;
    ReleaseSRWLockShared(&lock_);
    return held;
}

uint64_t MemoryBudget::TakePeakHeld() {
    AcquireSRWLockExclusive(&lock_);
    const uint64_t peak = peak_;
    peak_ = held_;
    ReleaseSRWLockExclusive(&lock_);
    return peak;
}

MemoryBudget& TheFileBudget() {
    // Never destroyed: a task cut short by the program's end may still give its share back.
    static MemoryBudget* budget = new MemoryBudget(uint64_t{512} << 20);
    return *budget;
}
