#pragma once
// The requirement set a verification checks each picture against (规格): what an upload site
// refuses a photo for besides its decoding. Every rule is optional; with none set the
// verification judges as it always has. Pure logic, no Windows calls: any thread.
//
// The rules are checked in this order and the first broken one is named: the format (by the
// bytes, whatever the file's name), the JPEG frame and colours, the file's size in KB, the
// picture's width and height, the DPI, the orientation.
#include "imaging/PhotoPresets.h"
#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/PictureDecoder.h"

#include <cstdint>
#include <string>

// What the verification has of one file.
struct PhotoFacts {
    imaging::PictureFormat format = imaging::PictureFormat::Unknown;  // from the bytes
    uint64_t byteCount = 0;
    imaging::JpegFacts jpeg;  // read when format is Jpeg, else empty
    int width = 0;            // as the verification measures it (imaging/ImageProbe.h); 0: not
    int height = 0;
};
// The facts of a file's whole content and the size the verification measured.
PhotoFacts PhotoFactsOf(const std::string& bytes, int width, int height);

struct PhotoRules {
    // A JPEG by its content (and with a frame header): a PNG named .jpg breaks it.
    bool jpegOnly = false;
    // For a JPEG: what every decoder reads, a baseline frame (SOF0: Huffman-coded, sequential,
    // 8 bits a sample, not hierarchical) in grey or YCbCr/RGB. Progressive, lossless,
    // arithmetic-coded, hierarchical and extended (SOF1) frames break it, and so do CMYK and YCCK
    // colours, which browsers and the upload sites' converters show wrongly or refuse. Grey passes:
    // it decodes everywhere, and whether a site wants colour is a matter of the picture. Other
    // formats are the jpegOnly rule's business.
    bool baselineRgbOnly = false;
    // The file's size in KB of 1024 bytes, both ends allowed; 0: no limit.
    int64_t minKb = 0;
    int64_t maxKb = 0;
    // The measured size, both ends allowed; 0: no limit. Equal ends ask for exactly that.
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
    // The DPI a viewer reads from a JPEG (imaging::DotsPerInch), to within half a dot per inch on
    // either axis; JFIF and EXIF resolutions that disagree break it whatever they say, since then
    // what a site reads depends on its reader. Other formats' DPI is not read: they break it.
    int dpi = 0;
    // No EXIF orientation other than 1: a site that ignores the tag shows the photo turned.
    bool uprightOnly = false;

    bool Any() const;
};

// The rules a preset's photo must keep: its format, size (exact, or at least its size when the
// preset says so), KB window and DPI, and upright. "自定义" fixes nothing and gives no rule.
PhotoRules RulesFromPreset(const imaging::PhotoPreset& preset);

// "" when every rule set passes, else a short reason naming the first broken rule, such as
// "文件过大：63 KB > 50 KB" or "需旋转：方向标记 6". A size in KB is rounded away from the limit
// (up above a maximum, down below a minimum), so it never reads as within it.
std::string FirstBrokenRule(const PhotoRules& rules, const PhotoFacts& facts);
