/*
 * Publish overwrites the snapshot under the SRW lock held exclusively; Current copies it out under
 * the lock held shared, so several readers copy at once.
 */
#include "crop/resize/ResizeSettingsBoard.h"

void ResizeSettingsBoard::Publish(const ResizeSnapshot& snapshot) {
    AcquireSRWLockExclusive(&lock_);
    snapshot_ = snapshot;
    ReleaseSRWLockExclusive(&lock_);
}

ResizeSnapshot ResizeSettingsBoard::Current() const {
    AcquireSRWLockShared(&lock_);
    ResizeSnapshot snapshot = snapshot_;
    ReleaseSRWLockShared(&lock_);
    return snapshot;
}
