#pragma once
// Phone portraits made from the annotated pictures that ship with dlib's source (examples/faces):
// one face of a picture framed as a phone photo of 8 to 12 megapixels, stored as a camera stores
// it under an EXIF orientation, with the known face box carried along. The face accuracy test, the
// batch crop's tests and its benchmark make their portraits here.
#include "imaging/decode/Orientation.h"
#include "imaging/decode/PictureDecoder.h"
#include "imaging/encode/JpegEncoder.h"

#include "../imaging/decode/FixtureWriters.h"
#include "DlibFaceLists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// A picture file decoded whole.
inline imaging::DecodedPicture DecodeFile(const std::string& path) {
    const std::string bytes = testsupport::ReadTextFile(path);
    return imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
};

// One portrait: a face of a dlib picture framed as a phone photo, upright size, the face's share
// of the width and its centre's place, and the orientation it is stored with.
struct PortraitPlan {
    const AnnotatedPicture* picture = nullptr;
    size_t face = 0;
    uint32_t width = 0, height = 0;   // upright
    double share = 0;                 // the face box's width / the picture's width
    double centreX = 0, centreY = 0;  // the face box's centre / the picture's sides
    int orientation = 1;
};

// Phone photos of 8 to 12 megapixels, upright; one in four held sideways.
inline constexpr imaging::PictureSize kPhoneSizes[] = {{3000, 4000}, {3024, 4032}, {2448, 3264}, {4000, 3000},
                                                      {2736, 3648}, {2592, 3456}, {3456, 2592}, {3000, 4000}};

// Every annotated face twice, each portrait with a size, share (15 to 35 %), place and
// orientation of its own; the orientations go round all eight values.
inline constexpr int kPortraitsPerFace = 2;
inline std::vector<PortraitPlan> PlanPortraits(const std::vector<AnnotatedPicture>& pictures) {
    std::vector<PortraitPlan> plans;
    size_t k = 0;
    for (const AnnotatedPicture& picture : pictures) {
        for (size_t face = 0; face < picture.faces.size(); ++face) {
            for (int take = 0; take < kPortraitsPerFace; ++take, ++k) {
                PortraitPlan plan;
                plan.picture = &picture;
                plan.face = face;
                // Sizes go round at another pace than orientations, so that each orientation meets
                // each size.
                const imaging::PictureSize size = kPhoneSizes[(k * 3 + k / 8) % std::size(kPhoneSizes)];
                plan.width = size.width;
                plan.height = size.height;
                plan.share = 0.15 + 0.20 * double((k * 5) % 9) / 8;
                plan.centreX = 0.42 + 0.16 * double((k * 3) % 5) / 4;
                plan.centreY = 0.30 + 0.15 * double((k * 2) % 4) / 3;
                plan.orientation = 1 + int(k % 8);
                plans.push_back(plan);
            }
        }
    }
    return plans;
}

// The source picture with every face but the subject covered by its own mean colour, so that a
// portrait of one person comes out of a group photo.
inline imaging::DecodedPicture WithOnlyTheSubject(const imaging::DecodedPicture& source, const AnnotatedPicture& picture, size_t subject) {
    imaging::DecodedPicture out;
    out.status = source.status;
    out.format = source.format;
    out.width = source.width;
    out.height = source.height;
    out.bgra = source.bgra;
    const AnnotatedFace& keep = picture.faces[subject];
    const double keepLeft = keep.left - 0.1 * keep.width, keepRight = keep.left + 1.1 * keep.width;
    const double keepTop = keep.top - 0.1 * keep.height, keepBottom = keep.top + 1.1 * keep.height;
    for (size_t i = 0; i < picture.faces.size(); ++i) {
        if (i == subject) continue;
        const AnnotatedFace& f = picture.faces[i];
        const int x0 = std::max(0, int(f.left - 0.3 * f.width)),
                  x1 = std::min(int(out.width), int(f.left + 1.3 * f.width));
        const int y0 = std::max(0, int(f.top - 0.3 * f.height)),
                  y1 = std::min(int(out.height), int(f.top + 1.3 * f.height));
        if (x0 >= x1 || y0 >= y1) continue;
        uint64_t sum[3] = {};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += source.bgra[(size_t(y) * out.width + x) * 4 + c];
        const uint64_t count = uint64_t(x1 - x0) * (y1 - y0);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (x + 0.5 > keepLeft && x + 0.5 < keepRight && y + 0.5 > keepTop && y + 0.5 < keepBottom) continue;
                for (int c = 0; c < 3; ++c) out.bgra[(size_t(y) * out.width + x) * 4 + c] = uint8_t(sum[c] / count);
            }
        }
    }
    return out;
}

// Bilinear taps along one axis: upright pixel i samples the source at (i + 0.5) / scale + origin
// in continuous coordinates, clamped to the source (its edges stretch out as padding).
struct Taps {
    std::vector<uint32_t> first;
    std::vector<uint16_t> weight;  // of the second pixel, in 1/256
};

inline Taps MakeTaps(uint32_t count, double scale, double origin, uint32_t sourceSide) {
    Taps taps;
    taps.first.resize(count);
    taps.weight.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const double at = std::clamp((i + 0.5) / scale + origin - 0.5, 0.0, sourceSide - 1.0);
        const uint32_t a = std::min(uint32_t(at), sourceSide - 1);
        taps.first[i] = a;
        taps.weight[i] = a + 1 < sourceSide ? uint16_t(std::lround((at - a) * 256)) : 0;
    }
    return taps;
}

// A pixel of the upright portrait as it was made, to check the decoded one against.
struct Probe {
    uint32_t x = 0, y = 0;
    uint8_t bgr[3] = {};
};

struct StoredPortrait {
    std::string jpeg;
    Box face;  // the annotated face in the upright portrait's pixels
    std::vector<Probe> probes;
};

// The upright pixel a camera stores at (column, row) of a picture stored columns x rows under the
// orientation; from where each value puts the stored row 0 and column 0 (imaging/decode
// Orientation.h), written out apart from the program's own map.
inline void UprightPixelOf(int orientation, uint32_t column, uint32_t row, uint32_t columns, uint32_t rows, uint32_t& x,
                    uint32_t& y) {
    switch (orientation) {
    case 2:
        x = columns - 1 - column, y = row;
        break;
    case 3:
        x = columns - 1 - column, y = rows - 1 - row;
        break;
    case 4:
        x = column, y = rows - 1 - row;
        break;
    case 5:
        x = row, y = column;
        break;
    case 6:
        x = rows - 1 - row, y = column;
        break;
    case 7:
        x = rows - 1 - row, y = columns - 1 - column;
        break;
    case 8:
        x = row, y = columns - 1 - column;
        break;
    default:
        x = column, y = row;
        break;
    }
}

inline StoredPortrait MakePortrait(const PortraitPlan& plan, const imaging::DecodedPicture& source) {
    const AnnotatedFace& face = plan.picture->faces[plan.face];
    const double scale = plan.share * plan.width / face.width;
    // The source point at the upright picture's (0, 0).
    const double originX = face.left + face.width / 2 - plan.centreX * plan.width / scale;
    const double originY = face.top + face.height / 2 - plan.centreY * plan.height / scale;
    const Taps across = MakeTaps(plan.width, scale, originX, source.width);
    const Taps down = MakeTaps(plan.height, scale, originY, source.height);

    auto upright = [&](uint32_t x, uint32_t y, uint8_t* out) {
        const uint32_t xa = across.first[x], ya = down.first[y];
        const uint32_t fx = across.weight[x], fy = down.weight[y];
        const uint8_t* p00 = &source.bgra[(size_t(ya) * source.width + xa) * 4];
        const uint8_t* p01 = p00 + (fx ? 4 : 0);
        const uint8_t* p10 = p00 + (fy ? size_t(source.width) * 4 : 0);
        const uint8_t* p11 = p10 + (fx ? 4 : 0);
        for (int c = 0; c < 3; ++c) {
            const uint32_t top = p00[c] * (256 - fx) + p01[c] * fx;
            const uint32_t bottom = p10[c] * (256 - fx) + p11[c] * fx;
            out[c] = uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
        }
    };
    const bool turned = plan.orientation >= 5;
    const uint32_t columns = turned ? plan.height : plan.width, rows = turned ? plan.width : plan.height;
    std::vector<uint8_t> bgr(size_t(columns) * rows * 3);
    for (uint32_t row = 0; row < rows; ++row) {
        uint8_t* out = &bgr[size_t(row) * columns * 3];
        for (uint32_t column = 0; column < columns; ++column, out += 3) {
            uint32_t x, y;
            UprightPixelOf(plan.orientation, column, row, columns, rows, x, y);
            upright(x, y, out);
        }
    }
    imaging::JpegOptions options;
    options.dpi = 72;
    const imaging::JpegOutcome encoded =
        imaging::EncodeBgrAsJpeg(bgr.data(), columns, rows, size_t(columns) * 3, options);
    StoredPortrait portrait;
    if (encoded.status != imaging::JpegStatus::Ok) return portrait;
    fixtures::ExifLayout exif;
    exif.entries.push_back(fixtures::ShortEntry(0x0112, uint32_t(plan.orientation)));
    const fixtures::Bytes withExif =
        fixtures::InsertAfterSoi(fixtures::Bytes(encoded.bytes.begin(), encoded.bytes.end()),
                                 fixtures::JpegSegment(0xE1, fixtures::ExifBody(exif)));
    portrait.jpeg.assign(withExif.begin(), withExif.end());
    portrait.face = {(face.left - originX) * scale, (face.top - originY) * scale, face.width * scale,
                     face.height * scale};
    // A grid over the face and around it, where a picture turned or mirrored the wrong way differs.
    for (int gy = 0; gy < 24; ++gy) {
        for (int gx = 0; gx < 24; ++gx) {
            Probe probe;
            probe.x =
                uint32_t(std::clamp(portrait.face.left + (gx - 6) * portrait.face.width / 12, 0.0, plan.width - 1.0));
            probe.y =
                uint32_t(std::clamp(portrait.face.top + (gy - 6) * portrait.face.height / 12, 0.0, plan.height - 1.0));
            upright(probe.x, probe.y, probe.bgr);
            portrait.probes.push_back(probe);
        }
    }
    return portrait;
}

}  // namespace testsupport
