// What ReadJpegFacts reads from a JPEG's marker segments: the frame, the colours, the JFIF
// density and the EXIF orientation and resolution, on files written by libjpeg with segments
// spliced in, including damaged ones.
#include "FixtureWriters.h"

#include "imaging/decode/JpegFacts.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using imaging::DpiSource;
using imaging::ExifState;
using imaging::JpegColour;
using imaging::JpegFacts;
using imaging::JpegProcess;

JpegFacts FactsOf(const Bytes& file) { return imaging::ReadJpegFacts(file.data(), file.size()); }

// A baseline JPEG with libjpeg's own JFIF segment taken out, so a case adds only what it shows.
const Bytes& Plain() {
    static const Bytes plain = WithoutSegments(MakeJpeg(16, 8, JpegKind::Baseline), 0xE0);
    return plain;
}

Bytes WithExif(const ExifLayout& layout) { return InsertAfterSoi(Plain(), JpegSegment(0xE1, ExifBody(layout))); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void SetFrameMarker(Bytes& jpeg, uint8_t marker) { jpeg[JpegSegmentAt(jpeg, 0xC0) + 1] = marker; }

TEST(JpegFacts, FrameKindsSizesAndColoursOfFilesLibjpegWrites) {
    struct Row {
        const char* name;
        Bytes file;
        uint8_t marker;
        JpegProcess process;
        bool arithmetic;
        uint16_t width, height;
        uint8_t components;
        bool adobe;
        uint8_t transform;
        JpegColour colour;
    };
    const Bytes ycck = MakeJpeg(8, 16, JpegKind::Ycck);
    Bytes transform1 = WithoutSegments(ycck, 0xEE);
    transform1 = InsertAfterSoi(transform1, AdobeSegment(1));
    const Row rows[] = {
        {"baseline", MakeJpeg(24, 16, JpegKind::Baseline), 0xC0, JpegProcess::Baseline, false, 24, 16, 3, false, 0,
         JpegColour::YCbCrOrRgb},
        {"progressive", MakeJpeg(40, 9, JpegKind::Progressive), 0xC2, JpegProcess::Progressive, false, 40, 9, 3, false,
         0, JpegColour::YCbCrOrRgb},
        {"arithmetic", MakeJpeg(16, 8, JpegKind::Arithmetic), 0xC9, JpegProcess::ExtendedSequential, true, 16, 8, 3,
         false, 0, JpegColour::YCbCrOrRgb},
        {"arithmetic progressive", MakeJpeg(16, 40, JpegKind::ArithmeticProgressive), 0xCA, JpegProcess::Progressive,
         true, 16, 40, 3, false, 0, JpegColour::YCbCrOrRgb},
        {"grey", MakeJpeg(8, 8, JpegKind::Grey), 0xC0, JpegProcess::Baseline, false, 8, 8, 1, false, 0,
         JpegColour::Grey},
        {"CMYK with Adobe", MakeJpeg(8, 16, JpegKind::Cmyk), 0xC0, JpegProcess::Baseline, false, 8, 16, 4, true, 0,
         JpegColour::Cmyk},
        {"CMYK without Adobe", WithoutSegments(MakeJpeg(8, 16, JpegKind::Cmyk), 0xEE), 0xC0, JpegProcess::Baseline,
         false, 8, 16, 4, false, 0, JpegColour::Cmyk},
        {"YCCK with Adobe", ycck, 0xC0, JpegProcess::Baseline, false, 8, 16, 4, true, 2, JpegColour::Ycck},
        // Without its Adobe segment a four-component file is CMYK to the library, whatever it holds.
        {"YCCK without Adobe", WithoutSegments(ycck, 0xEE), 0xC0, JpegProcess::Baseline, false, 8, 16, 4, false, 0,
         JpegColour::Cmyk},
        {"four components, Adobe transform 1", transform1, 0xC0, JpegProcess::Baseline, false, 8, 16, 4, true, 1,
         JpegColour::Ycck},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const JpegFacts f = FactsOf(r.file);
        EXPECT_TRUE(f.isJpeg);
        EXPECT_TRUE(f.headersWhole);
        EXPECT_EQ(f.frameMarker, r.marker);
        EXPECT_EQ(f.process, r.process);
        EXPECT_EQ(f.arithmetic, r.arithmetic);
        EXPECT_FALSE(f.hierarchical);
        EXPECT_EQ(f.precision, 8);
        EXPECT_EQ(f.width, r.width);
        EXPECT_EQ(f.height, r.height);
        EXPECT_EQ(f.components, r.components);
        EXPECT_EQ(f.adobe, r.adobe);
        EXPECT_EQ(f.adobeTransform, r.transform);
        EXPECT_EQ(f.colour, r.colour);
        EXPECT_EQ(f.exif, ExifState::Absent);
        EXPECT_EQ(f.orientation, 1);
    }
}

// Every SOF marker, written into a baseline file's frame header (libjpeg writes few of them).
TEST(JpegFacts, EverySofMarkerGivesItsProcessAndFlags) {
    struct Row {
        uint8_t marker;
        JpegProcess process;
        bool arithmetic, hierarchical;
    };
    const Row rows[] = {
        {0xC0, JpegProcess::Baseline, false, false},
        {0xC1, JpegProcess::ExtendedSequential, false, false},
        {0xC2, JpegProcess::Progressive, false, false},
        {0xC3, JpegProcess::Lossless, false, false},
        {0xC5, JpegProcess::ExtendedSequential, false, true},
        {0xC6, JpegProcess::Progressive, false, true},
        {0xC7, JpegProcess::Lossless, false, true},
        {0xC9, JpegProcess::ExtendedSequential, true, false},
        {0xCA, JpegProcess::Progressive, true, false},
        {0xCB, JpegProcess::Lossless, true, false},
        {0xCD, JpegProcess::ExtendedSequential, true, true},
        {0xCE, JpegProcess::Progressive, true, true},
        {0xCF, JpegProcess::Lossless, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int{r.marker});
        Bytes file = Plain();
        SetFrameMarker(file, r.marker);
        const JpegFacts f = FactsOf(file);
        EXPECT_TRUE(f.isJpeg);
        EXPECT_EQ(f.frameMarker, r.marker);
        EXPECT_EQ(f.process, r.process);
        EXPECT_EQ(f.arithmetic, r.arithmetic);
        EXPECT_EQ(f.hierarchical, r.hierarchical);
    }
    // DHT, JPG and DAC share the range but are no frame: the frame after them still counts.
    for (uint8_t marker : {0xC4, 0xC8, 0xCC}) {
        const JpegFacts f = FactsOf(InsertAfterSoi(Plain(), JpegSegment(marker, {1, 2, 3, 4, 5, 6, 7, 8, 9})));
        EXPECT_EQ(f.frameMarker, 0xC0) << std::hex << int{marker};
    }
}

TEST(JpegFacts, ShippedTestPicturesOfTheJpegLibrary) {
    struct Row {
        const char* name;
        uint8_t marker;
        uint8_t precision;
    };
    const Row rows[] = {{"testorig.jpg", 0xC0, 8},
                        {"testimgint.jpg", 0xC0, 8},
                        {"testimgari.jpg", 0xC9, 8},
                        {"testorig12.jpg", 0xC1, 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Bytes file = ReadFile(std::string(QUILLMERE_JPEG_SOURCE_DIR) + "/testimages/" + r.name);
        ASSERT_FALSE(file.empty());
        const JpegFacts f = FactsOf(file);
        EXPECT_TRUE(f.isJpeg);
        EXPECT_TRUE(f.headersWhole);
        EXPECT_EQ(f.frameMarker, r.marker);
        EXPECT_EQ(f.precision, r.precision);
        EXPECT_EQ(f.width, 227);
        EXPECT_EQ(f.height, 149);
        EXPECT_EQ(f.colour, JpegColour::YCbCrOrRgb);
        EXPECT_TRUE(f.jfif.present);
        EXPECT_EQ(f.jfif.units, 0);
        EXPECT_EQ(f.jfif.x, 1);
        EXPECT_EQ(f.jfif.y, 1);
    }
}

TEST(JpegFacts, WhatIsNotAJpegOrEndsBeforeItsFrame) {
    const Bytes png = MakeBlankPng(4, 4, false);
    const Bytes sof = Plain();
    const size_t frameAt = JpegSegmentAt(sof, 0xC0);
    const size_t scanAt = JpegSegmentAt(sof, 0xDA);
    Bytes secondFrame = sof;
    secondFrame.insert(secondFrame.begin() + static_cast<long>(scanAt), sof.begin() + static_cast<long>(frameAt),
                       sof.begin() + static_cast<long>(frameAt) + 19);
    Bytes noComponents = Concat({{0xFF, 0xD8}, JpegSegment(0xC0, {8, 0, 8, 0, 16, 0}), JpegSegment(0xDA, {})});
    Bytes componentsCut = Concat({{0xFF, 0xD8}, JpegSegment(0xC0, {8, 0, 8, 0, 16, 3, 1, 0x11, 0})});
    struct Row {
        const char* name;
        Bytes file;
        bool isJpeg, headersWhole;
    };
    const Row rows[] = {
        {"empty", {}, false, false},
        {"PNG", png, false, false},
        {"PNG behind SOI", Concat({{0xFF, 0xD8}, png}), false, false},
        {"garbage", Bytes(300, 0x5A), false, false},
        {"SOI alone", {0xFF, 0xD8}, false, false},
        {"SOI and fill bytes", Concat({{0xFF, 0xD8}, Bytes(100, 0xFF)}), false, false},
        {"cut inside the frame header", Bytes(sof.begin(), sof.begin() + static_cast<long>(frameAt) + 10), false,
         false},
        {"cut after the frame header", Bytes(sof.begin(), sof.begin() + static_cast<long>(scanAt)), true, false},
        {"EOI before the frame", Concat({{0xFF, 0xD8, 0xFF, 0xD9}, Bytes(sof.begin() + 2, sof.end())}), false, false},
        {"a second frame header", secondFrame, true, false},
        {"a frame of no components", noComponents, false, false},
        {"a frame whose components are cut", componentsCut, false, false},
        {"a segment longer than the file", Concat({{0xFF, 0xD8}, JpegSegment(0xE1, {'E', 'x'}, 4000)}), false, false},
        {"whole", sof, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const JpegFacts f = FactsOf(r.file);
        EXPECT_EQ(f.isJpeg, r.isJpeg);
        EXPECT_EQ(f.headersWhole, r.headersWhole);
        if (!r.isJpeg) {
            EXPECT_EQ(f.colour, JpegColour::Unknown);
        }
    }
    EXPECT_FALSE(imaging::ReadJpegFacts(nullptr, 100).isJpeg);
}

// A frame whose height a DNL marker gives later, and what the library passes over between
// segments: stray bytes, fill bytes, markers without a segment, and APPn, COM and DNL segments
// whose length is below 2.
TEST(JpegFacts, ZeroHeightAndBytesBetweenSegments) {
    Bytes file = Plain();
    SetJpegSize(file, 16, 0);
    EXPECT_EQ(FactsOf(file).height, 0);
    EXPECT_EQ(FactsOf(file).width, 16);

    const Bytes padded =
        InsertAfterSoi(Plain(), Concat({{0xFF, 0xFF, 0x00, 0x12, 0xFF, 0xD0, 0xFF, 0x01},
                                        JfifSegment(1, 300, 300),
                                        {0x00, 0x00},
                                        {0xFF, 0xDC, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0xE3, 0x00, 0x00}}));
    const JpegFacts f = FactsOf(padded);
    EXPECT_TRUE(f.headersWhole);
    EXPECT_EQ(f.width, 16);
    EXPECT_TRUE(f.jfif.present);
    EXPECT_EQ(f.jfif.x, 300);
}

TEST(JpegFacts, TheWalkEndsAfterItsMarkerCap) {
    // Plain() has 8 markers from its first table to its scan.
    for (int comments : {imaging::kJpegFactsMaxMarkers - 8, imaging::kJpegFactsMaxMarkers - 7}) {
        SCOPED_TRACE(comments);
        Bytes segments;
        for (int i = 0; i < comments; ++i) segments.insert(segments.end(), {0xFF, 0xFE, 0x00, 0x02});
        const JpegFacts f = FactsOf(InsertAfterSoi(Plain(), segments));
        const bool reached = comments <= imaging::kJpegFactsMaxMarkers - 8;
        EXPECT_EQ(f.headersWhole, reached);
        EXPECT_TRUE(f.isJpeg);  // the frame comes before the cap in both
    }
}

TEST(JpegFacts, OrientationInBothByteOrders) {
    for (bool little : {true, false}) {
        for (uint32_t value = 1; value <= 8; ++value) {
            SCOPED_TRACE(testing::Message() << (little ? "II " : "MM ") << value);
            ExifLayout exif;
            exif.littleEndian = little;
            // Among other entries, as cameras write them.
            exif.entries = {ShortEntry(0x010F, 0), ShortEntry(0x0112, value), RationalEntry(0x011A, 72, 1)};
            const JpegFacts f = FactsOf(WithExif(exif));
            EXPECT_EQ(f.exif, ExifState::Read);
            EXPECT_EQ(f.orientation, static_cast<int>(value));
            EXPECT_TRUE(f.isJpeg);
        }
    }
}

// Values a viewer does not honour, and blocks that cannot be read: the picture is shown as stored.
TEST(JpegFacts, OrientationOutOfRangeOfAnotherTypeOrDamagedIsOne) {
    auto layout = [](bool little, std::vector<TiffEntry> entries) {
        ExifLayout e;
        e.littleEndian = little;
        e.entries = std::move(entries);
        return e;
    };
    struct Row {
        const char* name;
        ExifLayout exif;
        ExifState state;
    };
    ExifLayout countHuge = layout(true, {ShortEntry(0x0112, 6)});
    countHuge.countOverride = 0xFFFF;
    ExifLayout countOneTooMany = layout(false, {ShortEntry(0x0112, 6)});
    countOneTooMany.countOverride = 2;  // its second entry would end 8 bytes past the block
    ExifLayout directoryPastEnd = layout(true, {ShortEntry(0x0112, 6)});
    directoryPastEnd.directoryOverride = 0x7FFFFFF0;
    ExifLayout directoryAtEnd = layout(false, {ShortEntry(0x0112, 6)});
    directoryAtEnd.directoryOverride = 8 + 2 + 12 + 4 - 1;  // one byte of the count inside
    // IFD0 at offset 0 reads the byte-order mark as its count.
    ExifLayout directoryOnHeader = layout(true, {ShortEntry(0x0112, 6)});
    directoryOnHeader.directoryOverride = 0;
    ExifLayout directoryInHeader = layout(false, {ShortEntry(0x0112, 6)});
    directoryInHeader.directoryOverride = 4;
    ExifLayout badMagic = layout(true, {ShortEntry(0x0112, 6)});
    badMagic.magic = 43;
    const Row rows[] = {
        {"orientation 0", layout(true, {ShortEntry(0x0112, 0)}), ExifState::Read},
        {"orientation 9", layout(false, {ShortEntry(0x0112, 9)}), ExifState::Read},
        {"orientation 0xFFFF", layout(false, {ShortEntry(0x0112, 0xFFFF)}), ExifState::Read},
        {"orientation as a LONG", layout(true, {TiffEntry{0x0112, 4, 1, 6, {}, -1}}), ExifState::Read},
        {"orientation as a LONG, big-endian", layout(false, {TiffEntry{0x0112, 4, 1, 6, {}, -1}}), ExifState::Read},
        {"orientation of count 2", layout(true, {TiffEntry{0x0112, 3, 2, 6, {}, -1}}), ExifState::Read},
        {"orientation of count 0", layout(false, {TiffEntry{0x0112, 3, 0, 6, {}, -1}}), ExifState::Read},
        {"entry count huge", countHuge, ExifState::Damaged},
        {"entry count one too many", countOneTooMany, ExifState::Damaged},
        {"directory past the end", directoryPastEnd, ExifState::Damaged},
        {"directory count cut by the end", directoryAtEnd, ExifState::Damaged},
        {"directory on the header", directoryOnHeader, ExifState::Damaged},
        {"directory inside the header", directoryInHeader, ExifState::Damaged},
        {"not 42", badMagic, ExifState::Damaged},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const JpegFacts f = FactsOf(WithExif(r.exif));
        EXPECT_EQ(f.exif, r.state);
        EXPECT_EQ(f.orientation, 1);
        EXPECT_TRUE(f.isJpeg);
        EXPECT_TRUE(f.headersWhole);
    }

    // A block cut short: "Exif\0\0" is 6 bytes, the TIFF header 8, the count 2, the entry 12,
    // and the next directory's offset 4, which is not needed.
    const Bytes whole = ExifBody(layout(true, {ShortEntry(0x0112, 6)}));
    for (size_t size : {6, 7, 13, 15, 20, 27, 28, 32}) {
        SCOPED_TRACE(size);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const JpegFacts f = FactsOf(InsertAfterSoi(Plain(), JpegSegment(0xE1, cut)));
        EXPECT_EQ(f.exif, size >= 28 ? ExifState::Read : ExifState::Damaged);
        EXPECT_EQ(f.orientation, size >= 28 ? 6 : 1);
    }
    Bytes neitherOrder = whole;
    neitherOrder[6] = 'I', neitherOrder[7] = 'M';
    EXPECT_EQ(FactsOf(InsertAfterSoi(Plain(), JpegSegment(0xE1, neitherOrder))).exif, ExifState::Damaged);
}

// Only IFD0 is read, so offsets that lead back to it, or to themselves, change nothing.
TEST(JpegFacts, DirectoryLinksThatLoopAreNotFollowed) {
    for (bool little : {true, false}) {
        ExifLayout exif;
        exif.littleEndian = little;
        exif.nextDirectory = 8;  // IFD0 again
        // A sub-directory pointer to IFD0, as a damaged EXIF IFD pointer would be.
        exif.entries = {TiffEntry{0x8769, 4, 1, 8, {}, -1}, ShortEntry(0x0112, 8)};
        const JpegFacts f = FactsOf(WithExif(exif));
        EXPECT_EQ(f.exif, ExifState::Read);
        EXPECT_EQ(f.orientation, 8);
    }
}

TEST(JpegFacts, WhichExifBlockCounts) {
    ExifLayout six, three;
    six.entries = {ShortEntry(0x0112, 6)};
    three.littleEndian = false;
    three.entries = {ShortEntry(0x0112, 3)};
    const Bytes xmp = JpegSegment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, 'x'});
    struct Row {
        const char* name;
        Bytes segments;
        ExifState state;
        int orientation;
    };
    const Row rows[] = {
        {"XMP before EXIF", Concat({xmp, JpegSegment(0xE1, ExifBody(six))}), ExifState::Read, 6},
        {"the first of two", Concat({JpegSegment(0xE1, ExifBody(three)), JpegSegment(0xE1, ExifBody(six))}),
         ExifState::Read, 3},
        {"a damaged first one",
         Concat({JpegSegment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'I'}), JpegSegment(0xE1, ExifBody(six))}),
         ExifState::Damaged, 1},
        {"EXIF in APP2", JpegSegment(0xE2, ExifBody(six)), ExifState::Absent, 1},
        {"after the frame header", {}, ExifState::Read, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes file = InsertAfterSoi(Plain(), r.segments);
        if (r.segments.empty()) {
            const size_t scan = JpegSegmentAt(file, 0xDA);
            const Bytes exif = JpegSegment(0xE1, ExifBody(six));
            file.insert(file.begin() + static_cast<long>(scan), exif.begin(), exif.end());
        }
        const JpegFacts f = FactsOf(file);
        EXPECT_EQ(f.exif, r.state);
        EXPECT_EQ(f.orientation, r.orientation);
    }
    // Nothing after the first scan is read: an EXIF block there is not seen.
    Bytes afterScan = Plain();
    const Bytes exif = JpegSegment(0xE1, ExifBody(six));
    afterScan.insert(afterScan.end() - 2, exif.begin(), exif.end());
    EXPECT_EQ(FactsOf(afterScan).exif, ExifState::Absent);
}

TEST(JpegFacts, ExifResolutionValues) {
    struct Row {
        const char* name;
        bool little;
        std::vector<TiffEntry> entries;
        bool x, y;
        uint32_t xNumerator, xDenominator;
        uint16_t unit;
    };
    TiffEntry pastEnd = RationalEntry(0x011A, 300, 1);
    pastEnd.offsetOverride = 0xFFFFFFFF;
    TiffEntry halfPastEnd = RationalEntry(0x011A, 300, 1);
    // IFD of 2 entries ends at 8 + 2 + 24 + 4 = 38; the values take 38 to 54: 50 reads 4 past.
    halfPastEnd.offsetOverride = 50;
    TiffEntry lastBytes = RationalEntry(0x011A, 300, 1);
    lastBytes.offsetOverride = 46;  // the second entry's value, the block's last 8 bytes
    const std::vector<TiffEntry> inch = {RationalEntry(0x011A, 300, 1), RationalEntry(0x011B, 600, 2),
                                         ShortEntry(0x0128, 2)};
    const std::vector<TiffEntry> cm = {RationalEntry(0x011A, 1181, 10), RationalEntry(0x011B, 1181, 10),
                                       ShortEntry(0x0128, 3)};
    const std::vector<TiffEntry> none = {RationalEntry(0x011A, 72, 1), RationalEntry(0x011B, 72, 1),
                                         ShortEntry(0x0128, 1)};
    const Row rows[] = {
        {"both, inch", true, inch, true, true, 300, 1, 2},
        {"both, big-endian, cm", false, cm, true, true, 1181, 10, 3},
        {"unit absent", false, {RationalEntry(0x011A, 72, 1), RationalEntry(0x011B, 72, 1)}, true, true, 72, 1, 2},
        {"unit none", true, none, true, true, 72, 1, 1},
        {"denominator 0", true, {RationalEntry(0x011A, 72, 0), RationalEntry(0x011B, 72, 1)}, false, true, 0, 0, 2},
        {"offset past the end", false, {pastEnd, RationalEntry(0x011B, 72, 1)}, false, true, 0, 0, 2},
        {"value half past the end", true, {halfPastEnd, RationalEntry(0x011B, 72, 1)}, false, true, 0, 0, 2},
        {"value in the last bytes", true, {lastBytes, RationalEntry(0x011B, 72, 1)}, true, true, 72, 1, 2},
        {"as SHORTs", true, {ShortEntry(0x011A, 300), ShortEntry(0x011B, 300)}, false, false, 0, 0, 2},
        {"rational of count 2", false, {TiffEntry{0x011A, 5, 2, 0, {300, 1, 300, 1}, -1}}, false, false, 0, 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ExifLayout exif;
        exif.littleEndian = r.little;
        exif.entries = r.entries;
        const JpegFacts f = FactsOf(WithExif(exif));
        EXPECT_EQ(f.exif, ExifState::Read);
        EXPECT_EQ(f.xResolution.present, r.x);
        EXPECT_EQ(f.yResolution.present, r.y);
        if (r.x) {
            EXPECT_EQ(f.xResolution.numerator, r.xNumerator);
            EXPECT_EQ(f.xResolution.denominator, r.xDenominator);
        }
        EXPECT_EQ(f.resolutionUnit, r.unit);
    }
}

TEST(JpegFacts, JfifDensity) {
    struct Row {
        const char* name;
        Bytes segment;
        bool present;
        uint8_t units;
        uint16_t x, y;
        DpiSource source;
        double dpiX, dpiY;
    };
    Bytes shortJfif = JfifSegment(1, 300, 300);
    shortJfif.resize(shortJfif.size() - 1);
    shortJfif[3] -= 1;
    const Row rows[] = {
        {"aspect ratio only", JfifSegment(0, 1, 1), true, 0, 1, 1, DpiSource::None, 0, 0},
        {"dots per inch", JfifSegment(1, 300, 200), true, 1, 300, 200, DpiSource::Jfif, 300, 200},
        {"dots per cm", JfifSegment(2, 118, 100), true, 2, 118, 100, DpiSource::Jfif, 299.72, 254},
        {"units 3", JfifSegment(3, 300, 300), true, 3, 300, 300, DpiSource::None, 0, 0},
        {"density 0", JfifSegment(1, 0, 300), true, 1, 0, 300, DpiSource::None, 0, 0},
        {"a segment too short", shortJfif, false, 0, 0, 0, DpiSource::None, 0, 0},
        {"JFXX", JpegSegment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}), false, 0, 0, 0,
         DpiSource::None, 0, 0},
        {"a later one replaces", Concat({JfifSegment(1, 72, 72), JfifSegment(1, 96, 96)}), true, 1, 96, 96,
         DpiSource::Jfif, 96, 96},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const JpegFacts f = FactsOf(InsertAfterSoi(Plain(), r.segment));
        EXPECT_TRUE(f.headersWhole);
        EXPECT_EQ(f.jfif.present, r.present);
        EXPECT_EQ(f.jfif.units, r.units);
        EXPECT_EQ(f.jfif.x, r.x);
        EXPECT_EQ(f.jfif.y, r.y);
        const imaging::Dpi dpi = imaging::DotsPerInch(f);
        EXPECT_EQ(dpi.source, r.source);
        EXPECT_NEAR(dpi.x, r.dpiX, 1e-9);
        EXPECT_NEAR(dpi.y, r.dpiY, 1e-9);
    }
}

// JFIF wins when it gives a unit; EXIF fills in when it does not.
TEST(JpegFacts, DpiPrecedenceAndDisagreement) {
    auto exif = [](uint32_t x, uint32_t y, int unit) {
        ExifLayout e;
        e.littleEndian = false;
        e.entries = {RationalEntry(0x011A, x, 1), RationalEntry(0x011B, y, 1)};
        if (unit >= 0) e.entries.push_back(ShortEntry(0x0128, static_cast<uint32_t>(unit)));
        return JpegSegment(0xE1, ExifBody(e));
    };
    struct Row {
        const char* name;
        Bytes segments;
        DpiSource source;
        double x, y;
        bool disagree;
    };
    const Row rows[] = {
        {"JFIF inch over EXIF", Concat({JfifSegment(1, 72, 72), exif(300, 300, 2)}), DpiSource::Jfif, 72, 72, true},
        {"JFIF cm over EXIF, agreeing", Concat({JfifSegment(2, 118, 118), exif(300, 300, 2)}), DpiSource::Jfif, 299.72,
         299.72, false},
        {"JFIF and EXIF the same", Concat({JfifSegment(1, 300, 300), exif(300, 300, -1)}), DpiSource::Jfif, 300, 300,
         false},
        {"one axis differs", Concat({JfifSegment(1, 300, 300), exif(300, 150, 2)}), DpiSource::Jfif, 300, 300, true},
        {"JFIF without unit, EXIF inch", Concat({JfifSegment(0, 1, 1), exif(300, 150, 2)}), DpiSource::Exif, 300, 150,
         false},
        {"JFIF without unit, EXIF cm", Concat({JfifSegment(0, 1, 1), exif(118, 118, 3)}), DpiSource::Exif, 299.72,
         299.72, false},
        {"no JFIF, EXIF with unit absent", exif(96, 96, -1), DpiSource::Exif, 96, 96, false},
        {"EXIF without unit", exif(300, 300, 1), DpiSource::None, 0, 0, false},
        {"EXIF of unit 4", Concat({JfifSegment(1, 72, 72), exif(300, 300, 4)}), DpiSource::Jfif, 72, 72, false},
        {"EXIF resolution 0", exif(0, 300, 2), DpiSource::None, 0, 0, false},
        {"neither", {}, DpiSource::None, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const JpegFacts f = FactsOf(InsertAfterSoi(Plain(), r.segments));
        const imaging::Dpi dpi = imaging::DotsPerInch(f);
        EXPECT_EQ(dpi.source, r.source);
        EXPECT_NEAR(dpi.x, r.x, 1e-9);
        EXPECT_NEAR(dpi.y, r.y, 1e-9);
        EXPECT_EQ(imaging::DpiSourcesDisagree(f), r.disagree);
    }
}

}  // namespace
