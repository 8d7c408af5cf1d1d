// The resize path's pixel work on a 12-megapixel picture: ReadPixels, ScaleNearest to 304 x 365,
// WritePixels and ToBmpBytes, once with direct pixel access and once with a GDI call per pixel,
// in the same run, on the same loaded picture. Both must give the same BMP bytes.
//
// Each path runs twice: "cold" with fresh pixel arrays, as the batch resize makes them, and
// "warm" with the arrays of the cold run handed in again, which spares the 48 MB array's first
// touch of fresh pages and leaves the cost of the pixel access itself.
#include "imaging/BitmapObject.h"
#include "imaging/PixelGrid.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kSourceWidth = 4000;
constexpr int32_t kSourceHeight = 3000;
constexpr int32_t kTargetWidth = 304;
constexpr int32_t kTargetHeight = 365;
constexpr double kRequiredSpeedUp = 50;

double NowSeconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A camera-sized BMP file image whose pixels all differ from their neighbours.
ByteString MakeSourceFile(int32_t width, int32_t height) {
    const uint32_t stride = static_cast<uint32_t>(((width * 24 + 31) / 32) * 4);
    const uint32_t size = 54 + stride * static_cast<uint32_t>(height);
    ByteString file(size, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* at = &file[54 + stride * static_cast<uint32_t>(row)];
        for (int32_t x = 0; x < width; ++x) {
            *at++ = static_cast<uint8_t>(x * 7 + row);
            *at++ = static_cast<uint8_t>(x ^ row);
            *at++ = static_cast<uint8_t>(row * 3 - x);
        }
    }
    return file;
}

struct Phases {
    double read = 0, scale = 0, write = 0, bytes = 0;
    double Total() const { return read + scale + write + bytes; }
};

struct Arrays {
    PixelArray source, target;
};

// The timed steps of the batch resize, from a loaded picture to the bytes it stores. The picture
// is re-created on the way, so `work` receives a fresh copy of the source each time.
bool Resample(新位图操作类& work, bool direct, Arrays& arrays, Phases& phases, ByteString& output) {
    work.SetDirectPixelAccess(direct);
    const PixelGrid grid;
    double t = NowSeconds();
    bool ok = grid.ReadPixels(work, arrays.source);
    phases.read = NowSeconds() - t;
    t = NowSeconds();
    ok = ok && grid.ScaleNearest(arrays.source, work.GetWidth(), work.GetHeight(), kTargetWidth, kTargetHeight,
                                 arrays.target);
    phases.scale = NowSeconds() - t;
    t = NowSeconds();
    ok = ok && work.Create(1, 1, 24) && grid.WritePixels(work, arrays.target, kTargetWidth, kTargetHeight);
    phases.write = NowSeconds() - t;
    t = NowSeconds();
    output = work.ToBmpBytes();
    phases.bytes = NowSeconds() - t;
    return ok;
}

void Print(const char* name, const Phases& p) {
    std::printf("  %-11s %8.3f s  (read %.3f, scale %.3f, write %.3f, bytes %.3f)\n", name, p.Total(), p.read, p.scale,
                p.write, p.bytes);
}

}  // namespace

int main() {
    const ByteString file = MakeSourceFile(kSourceWidth, kSourceHeight);
    Phases phases[2][2];  // [direct][warm]
    ByteString outputs[2][2];
    bool ok = true;
    for (int warm = 0; warm < 2; ++warm) {
        for (int direct = 1; direct >= 0; --direct) {
            static Arrays arrays[2];
            if (!warm) arrays[direct] = Arrays();
            新位图操作类 work;
            if (!work.LoadFromBytes(file)) {
                std::printf("the source picture did not load\n");
                return 1;
            }
            if (direct && !warm) {
                std::printf("source %d x %d at %d bits (%d pixels), target %d x %d\n", work.GetWidth(),
                            work.GetHeight(), work.GetBitDepth(), kSourceWidth * kSourceHeight, kTargetWidth,
                            kTargetHeight);
            }
            ok = Resample(work, direct != 0, arrays[direct], phases[direct][warm], outputs[direct][warm]) && ok;
        }
    }
    for (int warm = 0; warm < 2; ++warm) {
        std::printf("%s arrays:\n", warm ? "warm (reused)" : "cold (fresh)");
        Print("direct", phases[1][warm]);
        Print("GDI", phases[0][warm]);
        const double speedUp = phases[0][warm].Total() / phases[1][warm].Total();
        std::printf("  direct path %.1f x faster (pixel reads alone %.1f x); target %.0f x %s\n", speedUp,
                    phases[0][warm].read / phases[1][warm].read, kRequiredSpeedUp,
                    speedUp >= kRequiredSpeedUp ? "met" : "NOT MET");
    }
    const bool same =
        ok && outputs[1][0] == outputs[0][0] && outputs[1][1] == outputs[0][0] && outputs[0][1] == outputs[0][0];
    std::printf("output %s (%zu bytes)\n", same ? "identical on both paths" : "DIFFERS", outputs[0][0].size());
    // Only a wrong result fails the run: the speed depends on the machine and is read from above.
    return same ? 0 : 1;
}
