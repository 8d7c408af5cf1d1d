/*
 * Builds PCX files from PcxLayout descriptions with MakePcx and checks that each decodes to an
 * expected status, size and set of probed pixel colours. The table of cases is passed to
 * ExpectCase, while files patched after writing go through DecodeBoth. Indexed gives 8-bit layouts
 * a 256-entry palette so that probes can name colours by index. The cases run from working
 * variants to damaged ones that must be refused as Corrupt, Truncated or Unsupported.
 */
#include "FixtureWriters.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using imaging::DecodeStatus;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

PcxLayout Indexed(uint16_t w, uint16_t h, std::vector<Bytes> lines) {
    PcxLayout s;
    s.width = w;
    s.height = h;
    s.lines = std::move(lines);
    s.palette = {kRed, kGreen, kBlue, kWhite};
    // Fills the palette to its full 256 entries with black, so an index that the cases do not name
    // still maps to a colour.
    s.palette.resize(256, kBlack);
    // Index 200 is white so that the run-encoded byte in the first case's second line can be
    // probed as kWhite at (2, 1).
    s.palette[200] = kWhite;
    return s;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](std::string name, const PcxLayout& s, DecodeStatus status, uint32_t w = 0, uint32_t h = 0,
                   std::vector<Probe> probes = {}) {
        cases.push_back(Case{std::move(name), MakePcx(s), status, w, h, std::move(probes)});
    };
    // Scan lines are padded to an even byte count; 200 is a byte that must be written as a run.
    add("8 bits with palette", Indexed(3, 2, {{0, 1, 2, 0}, {3, 3, 200, 0}}), DecodeStatus::Ok, 3, 2,
        {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}, {0, 1, kWhite}, {2, 1, kWhite}});
    PcxLayout rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.planes = 3;
    // The three planes follow each other in the line, two bytes each: red 10, 20, then green 30,
    // 40, then blue 50, 60. Pixel 0 is therefore (10, 30, 50).
    rgb.lines = {{10, 20, 30, 40, 50, 60}};
    add("24 bits in three planes", rgb, DecodeStatus::Ok, 2, 1, {{0, 0, {10, 30, 50, 255}}, {1, 0, {20, 40, 60, 255}}});
    PcxLayout mono;
    mono.version = 3;
    mono.bpp = 1;
    mono.width = 10;
    mono.height = 2;
    // A set bit is white. 0b10100000 makes pixels 0 and 2 white and pixel 1 black, and the second
    // byte's 0b01000000 makes pixel 9 white and pixel 8 black.
    mono.lines = {{0b10100000, 0b01000000}, {0xFF, 0xFF}};
    add("1 bit", mono, DecodeStatus::Ok, 10, 2,
        {{0, 0, kWhite}, {1, 0, kBlack}, {2, 0, kWhite}, {9, 0, kWhite}, {8, 0, kBlack}, {5, 1, kWhite}});
    // A run of three 1s covering the end of line 0 and the start of line 1.
    PcxLayout carried = Indexed(2, 2, {});
    // The encoded bytes replace the written lines: a literal 0, then a run of three 1s, then 2 and
    // 3. That gives lines {0, 1}, {1, 1} and {2, 3}.
    carried.encoded = {0, 0xC3, 1, 2, 3};
    carried.bytesPerLine = 2;
    // The height is raised to 3 because the six decoded bytes fill three lines of two.
    carried.height = 3;
    add("run carried into the next line", carried, DecodeStatus::Ok, 2, 3,
        {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kGreen}, {1, 1, kGreen}, {0, 2, kBlue}, {1, 2, kWhite}});

    // Damage.
    PcxLayout overrun = Indexed(2, 1, {});
    // A run of five cannot fit in a single two-byte line.
    overrun.encoded = {0xC5, 1};
    add("run past the last line", overrun, DecodeStatus::Corrupt);
    PcxLayout narrow = Indexed(4, 1, {{0, 1, 2, 3}});
    // Four 8-bit pixels need four bytes per line, not two.
    narrow.bytesPerLine = 2;
    add("bytes per line smaller than the width", narrow, DecodeStatus::Corrupt);
    PcxLayout narrowMono = mono;
    // Ten 1-bit pixels need two bytes per line, not one.
    narrowMono.bytesPerLine = 1;
    add("1-bit bytes per line smaller than the width", narrowMono, DecodeStatus::Corrupt);
    PcxLayout shortData = Indexed(2, 2, {});
    // The run of two fills only the first of the two lines.
    shortData.encoded = {0xC2, 1};
    add("data ends early", shortData, DecodeStatus::Truncated);
    PcxLayout noPalette = Indexed(2, 1, {{0, 1}});
    noPalette.palette.clear();
    add("no palette at the end", noPalette, DecodeStatus::Truncated);
    PcxLayout planes4 = rgb;
    planes4.planes = 4;
    add("four planes", planes4, DecodeStatus::Unsupported);
    return cases;
}

TEST(PcxDecoder, DecodesEachVariantAndRefusesEachDamage) {
    for (const Case& c : Cases()) ExpectCase(c);
}

TEST(PcxDecoder, ReversedWindowIsCorrupt) {
    Bytes file = MakePcx(Indexed(2, 1, {{0, 1}}));
    Set16(file, 4, 5);  // xMin past xMax
    EXPECT_EQ(DecodeBoth(file).status, DecodeStatus::Corrupt);
}

TEST(PcxDecoder, ClaimedHugeSizeIsRefusedBeforeAllocating) {
    // 65535 x 65535 from a few bytes: the data cannot hold it.
    Bytes file = MakePcx(Indexed(2, 1, {{0, 1}}));
    // Offsets 8 and 10 are set as the window's maxima, so with minima of 0 each side becomes
    // 65535.
    Set16(file, 8, 0xFFFE);
    Set16(file, 10, 0xFFFE);
    // Raises the bytes per line at offset 66 so the line-length check cannot refuse the file as
    // Corrupt, and the decoder has to reach the missing data.
    Set16(file, 66, 0xFFFF);
    EXPECT_EQ(DecodeBoth(file).status, DecodeStatus::Truncated);
}

}  // namespace
