#pragma once
// The registration photos the program knows by name: the size, DPI, file size and format an
// upload site asks for, and where its rule puts the face. One table (PhotoPresets.cpp), each row
// with the page its figures were read from. No Windows calls: any thread.
#include "imaging/FaceTarget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace imaging {

struct PhotoPreset {
    const char* name = "";
    int width = 0;   // pixels; 0: none
    int height = 0;  // pixels; 0: none
    // The rule asks for at least width x height (the crop still makes exactly that size).
    bool sizeIsMinimum = false;
    int dpi = 0;          // 0: none
    int64_t minKb = 0;    // 1 KB = 1024 bytes; 0: none
    int64_t maxKb = 0;    // 0: none
    bool jpegOnly = false;         // a JPEG by its content, whatever the file's name
    bool baselineRgbOnly = false;  // baseline frame, colour neither CMYK nor YCCK
    FaceTarget face;               // {0, 0}: the preset places no face

    // The crop frame's width / height; 0 when the preset fixes no size.
    double FrameAspect() const { return width > 0 && height > 0 ? double(width) / height : 0; }
};

// The table in its order, for a list of choices; the last row is "自定义" (nothing fixed).
struct PhotoPresetTable {
    const PhotoPreset* first = nullptr;
    size_t count = 0;
    const PhotoPreset* begin() const { return first; }
    const PhotoPreset* end() const { return first + count; }
};
PhotoPresetTable PhotoPresets();

// The row of that name (as the table writes it), or nullptr.
const PhotoPreset* FindPhotoPreset(const std::string& name);

}  // namespace imaging
