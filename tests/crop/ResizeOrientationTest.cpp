// The batch resize of phone photos stored sideways with an EXIF orientation, through the real
// window: every output is the upright picture resized, pixel for pixel the nearest samples of the
// reference built from the stored decode by the test's own table (tests/support/OrientedJpeg.h);
// proportional mode keeps the upright shape; a JPEG output carries no orientation of its own.
#include "CropPageFixture.h"

#include "common/FileBytes.h"
#include "crop/SourceList.h"
#include "imaging/decode/JpegFacts.h"
#include "imaging/decode/PictureDecoder.h"

#include "../support/OrientedJpeg.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using croptest::TempFolder;
namespace oj = orientedjpeg;

using Pixel = std::array<uint8_t, 3>;  // blue, green, red

// A resized picture read back: a 24-bit BMP file image, or a JPEG through the program's decoder.
struct Output {
    int32_t width = 0, height = 0;
    std::vector<Pixel> pixels;  // row 0 at the top
    Pixel At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

Output ReadBmp(const std::string& bytes) {
    Output out;
    auto u32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || static_cast<uint8_t>(bytes[28]) != 24) return out;
    const int32_t width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t{3};
    if (width <= 0 || height <= 0 || bytes.size() != 54 + stride * height) return out;
    out.width = width;
    out.height = height;
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = 54 + stride * size_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = row + 3 * size_t(x);
            out.pixels.push_back({uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])});
        }
    }
    return out;
}

Output ReadJpeg(const std::string& bytes) {
    Output out;
    const imaging::DecodedPicture p =
        imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (p.status != imaging::DecodeStatus::Ok) return out;
    out.width = static_cast<int32_t>(p.width);
    out.height = static_cast<int32_t>(p.height);
    for (size_t i = 0; i < p.bgra.size(); i += 4) out.pixels.push_back({p.bgra[i], p.bgra[i + 1], p.bgra[i + 2]});
    return out;
}

// The nearest-sample resize of the upright reference, as the batch resize samples any picture:
// the ratio in thousandths truncated once, 1-based positions raised to at least 1.
Output ExpectedResize(const std::string& file, int orientation, int32_t width, int32_t height) {
    const imaging::DecodedPicture stored =
        imaging::DecodePicture(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    EXPECT_EQ(stored.status, imaging::DecodeStatus::Ok);
    const std::vector<uint8_t> upright = oj::UprightFromStored(orientation, stored.bgra);
    const int64_t rx = int64_t{oj::kSceneWidth} * 1000 / width, ry = int64_t{oj::kSceneHeight} * 1000 / height;
    Output out;
    out.width = width;
    out.height = height;
    for (int64_t y = 1; y <= height; ++y) {
        const int64_t sy = std::max<int64_t>(1, y * ry / 1000) - 1;
        for (int64_t x = 1; x <= width; ++x) {
            const int64_t sx = std::max<int64_t>(1, x * rx / 1000) - 1;
            const uint8_t* p = &upright[(size_t(sy) * oj::kSceneWidth + size_t(sx)) * 4];
            out.pixels.push_back({p[0], p[1], p[2]});
        }
    }
    return out;
}

class ResizeOrientationTest : public croptest::CropPageTest {
protected:
    void Type(ControlId id, const char* text) {
        SetWindowTextA(C(id), text);
        croptest::Pump();
    }
    void Tick(ControlId id, bool on) { SendMessageA(C(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
};

TEST_F(ResizeOrientationTest, EachOrientationIsResizedUprightAndProportionsFollowTheUprightShape) {
    TempFolder source("orientation-resize");
    std::vector<std::string> photos(9);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        photos[orientation] = oj::Photo(orientation);
        const std::string name = "phone" + std::to_string(orientation) + ".jpg";
        window->Crop().AppendSourceRow(source.File(name, photos[orientation]), name, "");
    }
    struct Run {
        const char* what;
        const char* width;
        const char* height;
        bool proportional, byWidth, jpeg;
        int32_t outWidth, outHeight;
    };
    // 57 x 80 / 128 = 35.6 and 100 x 128 / 80 = 160: from the upright sides, which GDI+ measures
    // swapped for orientations 5 to 8.
    const Run runs[] = {
        {"fixed at the upright size", "128", "80", false, true, false, 128, 80},
        {"fixed, shrunk unevenly", "45", "29", false, true, false, 45, 29},
        {"proportional by width", "57", "999", true, true, false, 57, 35},
        {"proportional by height, enlarged, as JPEG", "999", "100", true, false, true, 160, 100},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        TempFolder output("orientation-resize-out");
        folderAnswer = output.Path();
        Click(按钮_选择分辨率修改路径);
        Click(run.jpeg ? 单选框_JPEG格式 : 单选框_BMP格式);
        Type(编辑框_修改宽度, run.width);
        Type(编辑框_修改高度, run.height);
        Tick(单选框_宽度, run.byWidth);
        Tick(单选框_高度, !run.byWidth);
        Tick(选择框_按比例, run.proportional);
        Click(按钮_清除标识);
        Click(按钮_批量修改分辨率);
        EXPECT_EQ(Column(SourceImageRow::状态), std::vector<std::string>(8, "修改成功"));

        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation);
            const std::string written =
                ReadWholeFile(output.Path() + "\\phone" + std::to_string(orientation) + ".jpg.jpg");
            const Output out = run.jpeg ? ReadJpeg(written) : ReadBmp(written);
            ASSERT_EQ(out.width, run.outWidth);
            ASSERT_EQ(out.height, run.outHeight);
            const Output expected = ExpectedResize(photos[orientation], orientation, run.outWidth, run.outHeight);
            int wrong = 0;
            if (!run.jpeg) {
                for (size_t i = 0; i < out.pixels.size(); ++i) wrong += out.pixels[i] != expected.pixels[i];
            } else {
                const imaging::JpegFacts facts =
                    imaging::ReadJpegFacts(reinterpret_cast<const uint8_t*>(written.data()), written.size());
                EXPECT_EQ(facts.exif, imaging::ExifState::Absent) << "no orientation to turn it again";
                // Away from the quadrants' borders, where the encoding's halved colour resolution
                // blurs, within the encoding's error: the quadrants are rectangles, so a pixel whose
                // square of 4 pixels each way has one colour at its corners has one colour all over.
                const int32_t d = 4;
                int compared = 0;
                for (int32_t y = d; y + d < out.height; ++y) {
                    for (int32_t x = d; x + d < out.width; ++x) {
                        const Pixel e = expected.At(x, y);
                        if (e != expected.At(x - d, y - d) || e != expected.At(x + d, y + d) ||
                            e != expected.At(x + d, y - d) || e != expected.At(x - d, y + d))
                            continue;
                        const Pixel p = out.At(x, y);
                        for (int c = 0; c < 3; ++c) wrong += std::abs(p[c] - e[c]) > 12;
                        ++compared;
                    }
                }
                EXPECT_GT(compared, out.width * out.height / 2);
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the upright picture's nearest samples";
        }
    }
}

}  // namespace
