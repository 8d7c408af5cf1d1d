#include "imaging/decode/ResampleArea.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace imaging {
namespace {

// For each output index along one axis, the source indexes that meet in it and their weights,
// integers that add up to `total` for every output index.
//
// Shrinking S source pixels to T: output i covers [i * S, (i + 1) * S) in units of 1 / T of a
// source pixel, source pixel k covers [k * T, (k + 1) * T), and its weight is their overlap.
// Enlarging: output i's centre lies at ((2i + 1) * S - T) / 2T source pixels from pixel 0's centre;
// the two pixels around it weigh by distance, in units of 1 / 2T. Every weight is a multiple of
// gcd(S, T), divided out so that an unscaled axis has weights of 1.
struct AxisTaps {
    std::vector<uint32_t> first;   // the first source index of each output index
    std::vector<uint32_t> start;   // where its weights begin in weights; one more entry at the end
    std::vector<uint32_t> weights;
    uint64_t total = 1;

    uint32_t Count(size_t i) const { return start[i + 1] - start[i]; }
};

uint64_t Gcd(uint64_t a, uint64_t b) {
    while (b != 0) {
        a %= b;
        std::swap(a, b);
    }
    return a;
}

AxisTaps MakeTaps(uint32_t sourceLength, uint32_t targetLength) {
    const uint64_t s = sourceLength, t = targetLength, g = Gcd(s, t);
    AxisTaps taps;
    taps.first.reserve(targetLength);
    taps.start.reserve(size_t{targetLength} + 1);
    taps.start.push_back(0);
    auto tap = [&taps](uint64_t weight) { taps.weights.push_back(static_cast<uint32_t>(weight)); };
    if (t <= s) {
        taps.total = s / g;
        taps.weights.reserve(size_t{sourceLength} + targetLength);
        for (uint64_t i = 0; i < t; ++i) {
            const uint64_t a = i * s, b = a + s;
            const uint64_t k0 = a / t, k1 = (b + t - 1) / t;
            taps.first.push_back(static_cast<uint32_t>(k0));
            for (uint64_t k = k0; k < k1; ++k) tap((std::min((k + 1) * t, b) - std::max(k * t, a)) / g);
            taps.start.push_back(static_cast<uint32_t>(taps.weights.size()));
        }
    } else {
        taps.total = 2 * t / g;
        taps.weights.reserve(size_t{targetLength} * 2);
        for (uint64_t i = 0; i < t; ++i) {
            const int64_t centre = static_cast<int64_t>((2 * i + 1) * s) - static_cast<int64_t>(t);
            const uint64_t k = centre <= 0 ? 0 : static_cast<uint64_t>(centre) / (2 * t);
            const uint64_t f = centre <= 0 ? 0 : static_cast<uint64_t>(centre) % (2 * t);
            if (k >= s - 1) {
                taps.first.push_back(static_cast<uint32_t>(s - 1));
                tap(taps.total);
            } else {
                taps.first.push_back(static_cast<uint32_t>(k));
                tap((2 * t - f) / g);
                if (f != 0) tap(f / g);
            }
            taps.start.push_back(static_cast<uint32_t>(taps.weights.size()));
        }
    }
    return taps;
}

uint8_t RoundedQuotient(uint64_t sum, uint64_t divisor) { return static_cast<uint8_t>((sum + divisor / 2) / divisor); }

// Opaque pictures: the rows' bytes weighed straight. Each column sum stays below 2^21 * 255.
void ResampleOpaque(const DecodedPicture& source, const AxisTaps& columns, const AxisTaps& rows, uint8_t* out,
                    uint32_t width, uint32_t height) {
    const size_t stride = size_t{source.width} * 4;
    const uint64_t divisor = columns.total * rows.total;
    std::vector<uint32_t> line(stride);
    for (uint32_t j = 0; j < height; ++j) {
        // Down the rows first, along whole rows...
        const uint32_t* w = rows.weights.data() + rows.start[j];
        const uint32_t count = rows.Count(j);
        const uint8_t* row = source.bgra.data() + rows.first[j] * stride;
        const uint32_t w0 = w[0];
        for (size_t c = 0; c < stride; ++c) line[c] = w0 * row[c];
        for (uint32_t k = 1; k < count; ++k) {
            row += stride;
            const uint32_t wk = w[k];
            for (size_t c = 0; c < stride; ++c) line[c] += wk * row[c];
        }
        // ...then across that line.
        uint8_t* to = out + size_t{j} * width * 4;
        for (uint32_t i = 0; i < width; ++i, to += 4) {
            const uint32_t* wx = columns.weights.data() + columns.start[i];
            const uint32_t* from = line.data() + size_t{columns.first[i]} * 4;
            uint64_t b = 0, g = 0, r = 0;
            for (uint32_t k = 0, taps = columns.Count(i); k < taps; ++k, from += 4) {
                b += uint64_t{wx[k]} * from[0];
                g += uint64_t{wx[k]} * from[1];
                r += uint64_t{wx[k]} * from[2];
            }
            to[0] = RoundedQuotient(b, divisor);
            to[1] = RoundedQuotient(g, divisor);
            to[2] = RoundedQuotient(r, divisor);
            to[3] = 0xFF;
        }
    }
}

// Pictures with transparency: colours weighed by alpha, alpha by area alone.
void ResampleTransparent(const DecodedPicture& source, const AxisTaps& columns, const AxisTaps& rows, uint8_t* out,
                         uint32_t width, uint32_t height) {
    const size_t stride = size_t{source.width} * 4;
    const uint64_t divisor = columns.total * rows.total;
    std::vector<uint64_t> line(stride);
    for (uint32_t j = 0; j < height; ++j) {
        std::fill(line.begin(), line.end(), 0);
        const uint32_t* w = rows.weights.data() + rows.start[j];
        const uint8_t* row = source.bgra.data() + rows.first[j] * stride;
        for (uint32_t k = 0, count = rows.Count(j); k < count; ++k, row += stride) {
            const uint64_t wk = w[k];
            for (size_t c = 0; c < stride; c += 4) {
                const uint32_t alpha = row[c + 3];
                line[c] += wk * (alpha * row[c]);
                line[c + 1] += wk * (alpha * row[c + 1]);
                line[c + 2] += wk * (alpha * row[c + 2]);
                line[c + 3] += wk * alpha;
            }
        }
        uint8_t* to = out + size_t{j} * width * 4;
        for (uint32_t i = 0; i < width; ++i, to += 4) {
            const uint32_t* wx = columns.weights.data() + columns.start[i];
            const uint64_t* from = line.data() + size_t{columns.first[i]} * 4;
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint32_t k = 0, taps = columns.Count(i); k < taps; ++k, from += 4) {
                for (int c = 0; c < 4; ++c) sum[c] += wx[k] * from[c];
            }
            for (int c = 0; c < 3; ++c) to[c] = sum[3] == 0 ? 0 : RoundedQuotient(sum[c], sum[3]);
            to[3] = RoundedQuotient(sum[3], divisor);
        }
    }
}

}  // namespace

DecodedPicture ResampleArea(const DecodedPicture& source, uint32_t width, uint32_t height,
                            const DecodeLimits& limits) {
    DecodedPicture out;
    out.format = source.format;
    out.status = source.status;
    if (source.status != DecodeStatus::Ok) return out;
    const uint64_t pixels = uint64_t{source.width} * source.height;
    out.status = DecodeStatus::Corrupt;
    if (pixels == 0 || pixels > source.bgra.size() / 4 || source.bgra.size() != pixels * 4) return out;
    if (width == 0 || height == 0) return out;
    out.status = DecodeStatus::TooLarge;
    const uint32_t maxSide = std::min(limits.maxSide, kResampleMaxSide);
    if (source.width > maxSide || source.height > maxSide || width > maxSide || height > maxSide) return out;
    if (uint64_t{width} * height > limits.maxPixels) return out;

    bool opaque = true;
    for (size_t i = 3; i < source.bgra.size() && opaque; i += 4) opaque = source.bgra[i] == 0xFF;
    try {
        const AxisTaps columns = MakeTaps(source.width, width);
        const AxisTaps rows = MakeTaps(source.height, height);
        out.bgra.resize(size_t{width} * height * 4);
        if (opaque) {
            ResampleOpaque(source, columns, rows, out.bgra.data(), width, height);
        } else {
            ResampleTransparent(source, columns, rows, out.bgra.data(), width, height);
        }
    } catch (const std::bad_alloc&) {
        std::vector<uint8_t>().swap(out.bgra);
        return out;
    }
    out.width = width;
    out.height = height;
    out.status = DecodeStatus::Ok;
    return out;
}

}  // namespace imaging
