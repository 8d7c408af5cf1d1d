#pragma once
// The decodability test by path, as the verification's tasks once ran it: memory for the file is
// taken only once its first 8 bytes are a known signature. Tests only; the program reads each
// file once for the test and the measure (verify/VerifyTask.cpp).
#include "common/FileBytes.h"
#include "verify/PictureLoads.h"

#include <string>

inline bool PictureLoads(const std::string& path) noexcept {
    try {
        const HeadedRead file = ReadWholeFileIfHead(path, 8, &PictureHeadKnown);
        return file.complete && PictureBytesLoad(file.bytes);
    } catch (...) {
        return false;
    }
}
