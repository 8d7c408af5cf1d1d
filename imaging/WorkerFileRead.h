#pragma once
// A worker task's read of the whole file it works on, within the process-wide budget of file
// bytes that tasks hold at once (concurrency/MemoryBudget.h): however many workers a run has and
// however large the files of a folder, their bytes together stay near 512 MiB (or one file alone).
// The share is taken once the file's size is known and before its memory is.
//
// Inside a piece on the piece threads only (concurrency/ParallelPieces.h): the read may wait for
// other pieces to give their bytes back, and a share held outside a piece, by a thread that then
// waits for pieces, could keep them waiting for ever (concurrency/MemoryBudget.h).
#include "concurrency/MemoryBudget.h"

#include <string>

struct WorkerFile {
    std::string bytes;  // the whole file; empty when it cannot be read (ReadWholeFile)
    MemoryBudget::Share share;
};

WorkerFile ReadFileOnWorker(const std::string& path);
