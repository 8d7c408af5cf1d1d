#pragma once

// The one owner of "a long run is under way", and the rule for the handlers meanwhile.
//
// The verification, the batch resize, the batch crop and the repair share the process's one
// WorkerPool, and each begins by stopping it: a second run would stop the pool under the first
// one's tasks. The move of the failed files works on the grid's rows, which a run, a scan or a sort would change under it. So
// each of them takes the claim before it begins and holds it until it has ended; a press that
// finds the claim taken starts nothing (a press on the button of the run under way, which reads
// "停止", asks that run to stop). The rule for every other handler meanwhile is one: a handler
// that would change which file a row of the run's page holds is refused while the run works on
// those rows (VerifyPage::GridChangesRefused); anything else goes on, as no handler runs inside another.
//
// The user may ask the run under way to stop (Esc, or its button while it reads "停止"): the run
// then hands out no further row and ends once the rows already out are done. A close of the
// window asks the same and waits for the run's end (app/MainWindow.h).
//
// Window thread only.
#include <functional>
#include <utility>

enum class RunKind { None, Verification, BatchResize, BatchCrop, MoveFailedFiles, Repair };

class RunOwner {
public:
    // Held for the run's whole life; gives the claim back when released or destroyed.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
        Claim& operator=(Claim&& other) noexcept {
            if (this != &other) {
                Release();
                owner_ = std::exchange(other.owner_, nullptr);
            }
            return *this;
        }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() { Release(); }
        bool Held() const { return owner_ != nullptr; }
        // The run has ended: the next may begin. Tells the owner's listener.
        void Release() {
            if (owner_ == nullptr) return;
            RunOwner* owner = std::exchange(owner_, nullptr);
            owner->current_ = RunKind::None;
            owner->stopRequested_ = false;
            if (owner->ended_) owner->ended_();
        }

    private:
        friend class RunOwner;
        explicit Claim(RunOwner* owner) : owner_(owner) {}
        RunOwner* owner_ = nullptr;
    };

    // The claim for a run of this kind, or an empty one while any run is under way.
    Claim TryBegin(RunKind kind) {
        if (current_ != RunKind::None || kind == RunKind::None) return Claim();
        current_ = kind;
        return Claim(this);
    }
    RunKind Current() const { return current_; }
    bool Busy() const { return current_ != RunKind::None; }

    // Asks the run under way to stop; false when there is none.
    bool RequestStop() {
        if (current_ == RunKind::None) return false;
        stopRequested_ = true;
        return true;
    }
    bool StopRequested() const { return stopRequested_; }

    // Told when a claim is given back (the window goes then, when its close waited for the run).
    void SetEndListener(std::function<void()> ended) { ended_ = std::move(ended); }

private:
    RunKind current_ = RunKind::None;
    bool stopRequested_ = false;
    std::function<void()> ended_;
};
