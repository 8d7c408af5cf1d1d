#include "imaging/WorkerFileRead.h"

#include "common/FileBytes.h"

WorkerFile ReadFileOnWorker(const std::string& path) {
    WorkerFile file;
    HeadedRead read = ReadWholeFileIfHead(path, 0, [&file](const std::string&, unsigned long long size) {
        file.share = TheFileBudget().Take(size);
        return true;
    });
    file.bytes = std::move(read.bytes);
    return file;
}
