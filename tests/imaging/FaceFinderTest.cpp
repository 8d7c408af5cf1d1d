// The face finder on the annotated face pictures that ship with dlib's source (examples/faces:
// PASCAL VOC pictures with their faces boxed in training.xml and testing.xml), on the same faces
// in 12-megapixel frames, on pictures without faces, and on sizes that leave nothing to search.
#include "imaging/FaceFinder.h"
#include "imaging/decode/PictureDecoder.h"

#include "../support/DlibFaceLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using imaging::FaceBox;
using imaging::FaceFinder;
using imaging::FaceSearch;
using imaging::FaceSearchStatus;

// The folder of annotated pictures comes from the QUILLMERE_DLIB_FACES_DIR build definition.
const std::string kFacesDir = QUILLMERE_DLIB_FACES_DIR;

struct Box {
    // Coordinates are doubles because scaled frame annotations land on fractions of a pixel.
    double left, top, width, height;
};

struct AnnotatedPicture {
    std::string file;
    std::vector<Box> faces;
};

imaging::DecodedPicture Load(const std::string& file) {
    const std::string bytes = testsupport::ReadTextFile(kFacesDir + "/" + file);
    // The file's bytes arrive as a std::string and are handed to the decoder as raw bytes; callers
    // check the returned status.
    return imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

FaceSearch Find(const FaceFinder& finder, const imaging::DecodedPicture& picture) {
    // The buffer's real size is passed alongside width and height, so the finder can check them
    // against each other.
    return finder.Find(picture.bgra.data(), picture.bgra.size(), picture.width, picture.height);
}

// Returns the boxes' intersection over their union; a 10 x 10 box against one shifted 5 to the
// right gives 50 / (100 + 100 - 50) = 0.33.
double Overlap(const Box& a, const FaceBox& found) {
    const Box b{static_cast<double>(found.left), static_cast<double>(found.top), static_cast<double>(found.width),
                static_cast<double>(found.height)};
    const double w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const double h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    // Boxes that only touch or lie apart give 0 rather than a negative area.
    if (w <= 0 || h <= 0) return 0;
    const double both = w * h;
    return both / (a.width * a.height + b.width * b.height - both);
}

struct Tally {
    size_t expected = 0;
    size_t found = 0;
    size_t matched = 0;  // annotated faces with a found box of IoU >= 0.5, one box each
    double overlapSum = 0;
};

// Pairs annotated faces with found boxes, the best-overlapping pair first.
void Count(const std::vector<Box>& expected, const std::vector<FaceBox>& found, Tally& tally) {
    tally.expected += expected.size();
    tally.found += found.size();
    std::vector<bool> expectedUsed(expected.size()), foundUsed(found.size());
    for (;;) {
        // Starting best at 0.5 rejects pairs below the threshold, and the >= below admits exactly
        // 0.5.
        double best = 0.5;
        size_t bestE = expected.size(), bestF = found.size();
        for (size_t e = 0; e < expected.size(); ++e) {
            for (size_t f = 0; f < found.size(); ++f) {
                if (expectedUsed[e] || foundUsed[f]) continue;
                const double overlap = Overlap(expected[e], found[f]);
                if (overlap >= best) best = overlap, bestE = e, bestF = f;
            }
        }
        // No remaining pair reached 0.5, so matching stops.
        if (bestE == expected.size()) break;
        expectedUsed[bestE] = foundUsed[bestF] = true;
        ++tally.matched;
        tally.overlapSum += best;
    }
}

const FaceFinder& SharedFinder() {
    // A function-local static is built once, on first use, with thread-safe initialisation, and
    // every test then shares the same finder.
    static const FaceFinder finder;
    return finder;
}

std::vector<AnnotatedPicture> AnnotatedPictures() {
    std::vector<AnnotatedPicture> all;
    for (const testsupport::AnnotatedPicture& listed :
         testsupport::ReadFaceLists(kFacesDir, {"training.xml", "testing.xml"})) {
        // Both lists go into one vector of local Box records, one entry per picture.
        all.push_back({listed.file, {}});
        for (const testsupport::AnnotatedFace& face : listed.faces)
            all.back().faces.push_back({face.left, face.top, face.width, face.height});
    }
    return all;
}

TEST(FaceFinder, FindsTheAnnotatedFacesOfDlibsPictures) {
    const FaceFinder& finder = SharedFinder();
    ASSERT_EQ(finder.Readiness(), FaceSearchStatus::Ok);
    const std::vector<AnnotatedPicture> pictures = AnnotatedPictures();
    // Nine pictures between the two lists; a different count usually means kFacesDir points
    // somewhere else.
    ASSERT_EQ(pictures.size(), 9u) << kFacesDir;
    Tally tally;
    for (const AnnotatedPicture& annotated : pictures) {
        const imaging::DecodedPicture picture = Load(annotated.file);
        ASSERT_EQ(picture.status, imaging::DecodeStatus::Ok) << annotated.file;
        const FaceSearch search = Find(finder, picture);
        ASSERT_EQ(search.status, FaceSearchStatus::Ok) << annotated.file;
        // Found faces must come in falling score order.
        ASSERT_TRUE(std::is_sorted(search.faces.begin(), search.faces.end(),
                                   [](const FaceBox& a, const FaceBox& b) { return a.score > b.score; }))
            << annotated.file;
        const size_t before = tally.matched;
        Count(annotated.faces, search.faces, tally);
        std::printf("  %s: %zu faces annotated, %zu found, %zu matched\n", annotated.file.c_str(),
                    annotated.faces.size(), search.faces.size(), tally.matched - before);
    }
    // False boxes are those found but not matched to any annotated face.
    std::printf("dlib's pictures: %zu boxes found for %zu annotated faces, %zu matched (IoU >= 0.5, mean %.2f), "
                "%zu false\n",
                tally.found, tally.expected, tally.matched, tally.overlapSum / std::max<size_t>(tally.matched, 1),
                tally.found - tally.matched);
    // Of 43 annotated faces, at least 39 must be matched and at most 2 boxes may go unmatched.
    ASSERT_EQ(tally.expected, 43u);
    EXPECT_GE(tally.matched, 39u);  // 90 %
    EXPECT_LE(tally.found - tally.matched, 2u);
}

struct Frame {
    imaging::DecodedPicture picture;
    std::vector<Box> faces;
};

// The picture enlarged by `scale` (bilinear, as a camera's finer sampling of the same scene would
// look) at (x, y) in a grey frame, with its annotated faces moved along.
Frame PlaceInFrame(const AnnotatedPicture& annotated, double scale, uint32_t frameWidth, uint32_t frameHeight,
                   uint32_t x0, uint32_t y0) {
    const imaging::DecodedPicture source = Load(annotated.file);
    Frame frame;
    frame.picture.status = source.status;
    frame.picture.width = frameWidth;
    frame.picture.height = frameHeight;
    // Every byte starts at 128, so the frame outside the picture is flat grey.
    frame.picture.bgra.assign(size_t{frameWidth} * frameHeight * 4, 128);
    const uint32_t width = static_cast<uint32_t>(std::lround(source.width * scale));
    const uint32_t height = static_cast<uint32_t>(std::lround(source.height * scale));
    // Rows and columns are cut off at the frame's edge, so a placement near the border cannot
    // write outside the frame.
    for (uint32_t y = 0; y < height && y0 + y < frameHeight; ++y) {
        // Output pixel centres map back to source positions: at scale 8, row 4 maps to 4.5 / 8 -
        // 0.5 = 0.0625, and row 0 maps to -0.4375, clamped to 0.
        const double sy = std::clamp((y + 0.5) / scale - 0.5, 0.0, source.height - 1.0);
        // The next source row is clamped at the last row, so the bottom edge blends with itself.
        const uint32_t ya = static_cast<uint32_t>(sy), yb = std::min(ya + 1, source.height - 1);
        const double fy = sy - ya;
        uint8_t* out = &frame.picture.bgra[(size_t{y0 + y} * frameWidth + x0) * 4];
        for (uint32_t x = 0; x < width && x0 + x < frameWidth; ++x) {
            const double sx = std::clamp((x + 0.5) / scale - 0.5, 0.0, source.width - 1.0);
            const uint32_t xa = static_cast<uint32_t>(sx), xb = std::min(xa + 1, source.width - 1);
            const double fx = sx - xa;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](uint32_t px, uint32_t py) { return source.bgra[(size_t{py} * source.width + px) * 4 + c]; };
                const double top = at(xa, ya) * (1 - fx) + at(xb, ya) * fx;
                const double bottom = at(xa, yb) * (1 - fx) + at(xb, yb) * fx;
                // Top and bottom blends are mixed by the row fraction and rounded to the nearest
                // byte.
                out[size_t{x} * 4 + c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    for (const Box& face : annotated.faces)
        frame.faces.push_back({x0 + face.left * scale, y0 + face.top * scale, face.width * scale, face.height * scale});
    return frame;
}

// The real use: a phone portrait of 8 to 12 megapixels. Every face of these pictures is found at
// its place in the large frame, and nothing else is.
TEST(FaceFinder, FindsTheSameFacesInTwelveMegapixelFrames) {
    struct Case {
        const char* file;
        double scale;
        uint32_t x, y;
    };
    const Case cases[] = {
        {"2008_001009.jpg", 8.0, 60, 80},   // 360 x 480: two faces, 600 to 730 pixels in the frame
        {"2008_001322.jpg", 6.0, 0, 875},   // 500 x 375: three faces, 380 to 540 pixels
        {"2008_002506.jpg", 6.0, 0, 600},   // 500 x 375: three faces, 540 to 650 pixels
        {"2009_004587.jpg", 7.5, 0, 125},   // 400 x 500: two faces, 470 to 570 pixels
    };
    const std::vector<AnnotatedPicture> pictures = AnnotatedPictures();
    const FaceFinder& finder = SharedFinder();
    for (const Case& c : cases) {
        const auto annotated = std::find_if(pictures.begin(), pictures.end(),
                                            [&](const AnnotatedPicture& p) { return p.file == c.file; });
        ASSERT_NE(annotated, pictures.end()) << c.file;
        // 3000 x 4000 is 12 megapixels; the source status is copied over, so a failed decode shows
        // in the check below.
        const Frame frame = PlaceInFrame(*annotated, c.scale, 3000, 4000, c.x, c.y);
        ASSERT_EQ(frame.picture.status, imaging::DecodeStatus::Ok) << c.file;
        const auto start = std::chrono::steady_clock::now();
        const FaceSearch search = Find(finder, frame.picture);
        // The time is only printed; no assertion depends on it.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(search.status, FaceSearchStatus::Ok) << c.file;
        Tally tally;
        Count(frame.faces, search.faces, tally);
        std::printf("  %s in 3000 x 4000: %zu of %zu faces matched (mean IoU %.2f), %zu found, %.0f ms\n", c.file,
                    tally.matched, tally.expected, tally.overlapSum / std::max<size_t>(tally.matched, 1),
                    tally.found, ms);
        EXPECT_EQ(tally.matched, frame.faces.size()) << c.file;
        // Every found box must be matched, so any box beyond the annotated faces fails.
        EXPECT_EQ(tally.found, tally.matched) << c.file;
    }
}

// A picture filled by `paint` (x, y -> grey level).
template <typename Paint>
std::vector<uint8_t> Painted(uint32_t width, uint32_t height, Paint paint) {
    std::vector<uint8_t> bgra(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &bgra[(size_t{y} * width + x) * 4];
            // The grey level goes into blue, green and red alike, with the fourth byte set to 255.
            p[0] = p[1] = p[2] = paint(x, y);
            p[3] = 255;
        }
    }
    return bgra;
}

TEST(FaceFinder, FindsNoFaceWhereThereIsNone) {
    uint32_t state = 12345;  // a fixed sequence, so the test cannot be flaky
    auto noise = [&state](uint32_t, uint32_t) {
        // The same captured state runs on through every case, so each noise picture gets different
        // values but the same ones on every run; the grey level is the state's top byte.
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    };
    struct Case {
        const char* name;
        uint32_t width, height;
        std::vector<uint8_t> bgra;
    };
    const Case cases[] = {
        {"blank", 1024, 768, Painted(1024, 768, [](uint32_t, uint32_t) { return uint8_t{200}; })},
        {"gradient", 3000, 4000, Painted(3000, 4000, [](uint32_t x, uint32_t y) { return uint8_t((x + y) / 28); })},
        {"noise", 1024, 768, Painted(1024, 768, noise)},
        {"small noise", 300, 200, Painted(300, 200, noise)},
        {"noise, 12 MP", 4000, 3000, Painted(4000, 3000, noise)},
    };
    for (const Case& c : cases) {
        const FaceSearch search = SharedFinder().Find(c.bgra.data(), c.bgra.size(), c.width, c.height);
        EXPECT_EQ(search.status, FaceSearchStatus::Ok) << c.name;
        EXPECT_TRUE(search.faces.empty()) << c.name << ": " << search.faces.size() << " faces";
    }
}

// Sizes with nothing to search, or buffers that do not hold the size claimed, give a status and
// touch no byte beyond the buffer.
TEST(FaceFinder, RefusesDegenerateSizesCleanly) {
    struct Case {
        uint32_t width, height;
        size_t bytes;  // the buffer given
        FaceSearchStatus expected;
    };
    const Case cases[] = {
        {0, 0, 0, FaceSearchStatus::NotAPicture},
        {0, 100, 0, FaceSearchStatus::NotAPicture},
        {100, 0, 0, FaceSearchStatus::NotAPicture},
        {1, 1, 4, FaceSearchStatus::TooSmall},
        {1, 100000, 400000, FaceSearchStatus::TooSmall},
        {100000, 1, 400000, FaceSearchStatus::TooSmall},
        {30, 30000, 3600000, FaceSearchStatus::TooSmall},    // shrunk to fit, too narrow for a face
        {60, 60, 14400, FaceSearchStatus::Ok},               // enlarged, so searched
        {100, 100, 39999, FaceSearchStatus::NotAPicture},    // a byte short
        {100, 100, 40001, FaceSearchStatus::NotAPicture},    // a byte over
        {65537, 65536, 262144, FaceSearchStatus::NotAPicture},  // what 65537 x 65536 x 4 wraps to in 32 bits
        {30000, 30000, 16, FaceSearchStatus::NotAPicture},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 16, FaceSearchStatus::NotAPicture},
    };
    const FaceFinder& finder = SharedFinder();
    for (const Case& c : cases) {
        // The buffer has at least one byte, so data() points at memory even when 0 bytes are
        // claimed.
        std::vector<uint8_t> bgra(std::max<size_t>(c.bytes, 1), 90);
        // The claimed byte count, not the vector's size, is what the finder is told.
        const FaceSearch search = finder.Find(bgra.data(), c.bytes, c.width, c.height);
        EXPECT_EQ(imaging::FaceSearchStatusName(search.status), std::string(imaging::FaceSearchStatusName(c.expected)))
            << c.width << " x " << c.height << ", " << c.bytes << " bytes";
        EXPECT_TRUE(search.faces.empty());
    }
    EXPECT_EQ(finder.Find(nullptr, 0, 0, 0).status, FaceSearchStatus::NotAPicture);
    // A null buffer with a size that would fit 100 x 100 must still be refused.
    EXPECT_EQ(finder.Find(nullptr, 40000, 100, 100).status, FaceSearchStatus::NotAPicture);
}

// The batch crop searches on several pool threads with one finder: each search must give what it
// gives alone. The threads search different pictures, since a search that shared working state
// with another on the same picture could still come out right.
TEST(FaceFinder, SearchesOnSeveralThreadsAtOnceAgree) {
    const FaceFinder& finder = SharedFinder();
    const char* files[] = {"2008_002079.jpg", "2008_001009.jpg", "2008_004176.jpg", "2009_004587.jpg"};
    // One thread per picture.
    constexpr size_t kThreads = std::size(files);
    constexpr int kRounds = 3;
    std::vector<imaging::DecodedPicture> pictures;
    std::vector<FaceSearch> alone;
    for (const char* file : files) {
        pictures.push_back(Load(file));
        ASSERT_EQ(pictures.back().status, imaging::DecodeStatus::Ok) << file;
        // Each picture is first searched alone, on this thread, as the reference the threaded
        // results must equal.
        alone.push_back(Find(finder, pictures.back()));
        ASSERT_EQ(alone.back().status, FaceSearchStatus::Ok) << file;
        ASSERT_FALSE(alone.back().faces.empty()) << file;
    }
    std::vector<std::vector<FaceSearch>> results(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own results[t], and t is captured by value, so no lock
        // is needed.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) results[t].push_back(Find(finder, pictures[t]));
        });
    }
    // All threads are joined before any result is read.
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < kThreads; ++t) {
        for (const FaceSearch& search : results[t]) {
            ASSERT_EQ(search.status, FaceSearchStatus::Ok) << files[t];
            ASSERT_EQ(search.faces.size(), alone[t].faces.size()) << files[t];
            for (size_t i = 0; i < alone[t].faces.size(); ++i) {
                // Boxes are compared field by field and exactly, in order, since a search alone
                // and in company must give identical results.
                EXPECT_EQ(search.faces[i].left, alone[t].faces[i].left) << files[t];
                EXPECT_EQ(search.faces[i].top, alone[t].faces[i].top) << files[t];
                EXPECT_EQ(search.faces[i].width, alone[t].faces[i].width) << files[t];
                EXPECT_EQ(search.faces[i].score, alone[t].faces[i].score) << files[t];
            }
        }
    }
}

}  // namespace
