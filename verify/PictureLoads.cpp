#include "verify/PictureLoads.h"

#include "common/FileBytes.h"
#include "imaging/decode/PictureDecoder.h"

#include <cstdint>

namespace {
constexpr size_t kSignatureBytes = 8;

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

bool Decodes(const std::string& bytes) {
    return imaging::CheckPictureDecodes(Bytes(bytes), bytes.size()) == imaging::DecodeStatus::Ok;
}
}  // namespace

bool PictureHeadKnown(const std::string& head, unsigned long long fileSize) {
    return fileSize <= kLargestFileRead && head.size() >= kSignatureBytes &&
           imaging::DetectPictureFormat(Bytes(head), head.size()) != imaging::PictureFormat::Unknown;
}

bool PictureBytesLoad(const std::string& bytes) noexcept {
    try {
        return PictureHeadKnown(bytes.substr(0, kSignatureBytes), bytes.size()) && Decodes(bytes);
    } catch (...) {
        return false;  // whatever could not be had counts as no picture
    }
}
