// A decoded picture brought to another size, for showing or writing a photo smaller: each side on
// its own, a side made shorter by area averaging (each output pixel the exact mean of the source
// area it covers, a source pixel weighed by the part of it that lies inside, rounded once at the
// end), a side made longer by bilinear sampling between pixel centres, its edges held. Nothing
// aliases, however far a side shrinks, unlike a nearest sample or a fixed-tap filter.
//
// Colours are weighed by their alpha, so what a transparent pixel keeps under it does not bleed
// into its neighbours; the output has straight alpha, as the input.
//
// Pure C++; no Windows API. Any thread. Integer arithmetic throughout: the result does not depend
// on the compiler or the processor.
#pragma once

#include "imaging/decode/PictureDecoder.h"

#include <cstdint>

namespace imaging {

// Sides, source or target, longer than this are refused (TooLarge) besides those beyond
// limits.maxSide: the exact weights of both sides together then stay within 64 bits.
constexpr uint32_t kResampleMaxSide = uint32_t{1} << 20;

// The source resampled to width x height, in the DecodedPicture layout (blue, green, red, alpha,
// rows top-down). A source whose status is not Ok gives that status; one whose pixels do not fill
// its size, or a target side of 0, Corrupt; a target beyond limits.maxPixels, a side beyond the
// caps above, or memory that cannot be had, TooLarge. The format is the source's.
DecodedPicture ResampleArea(const DecodedPicture& source, uint32_t width, uint32_t height,
                            const DecodeLimits& limits = {});

}  // namespace imaging
