// The preview of a phone's photo stored sideways with an EXIF orientation: 画板1 shows it as the
// camera saw it, squeezed into the panel, while 标签_分辨率 keeps the stored size GDI+ measures.
// One case per orientation; the panel's pixels against the upright scene (tests/support/OrientedJpeg.h)
// away from its quadrants' borders, which the squeeze blends.
#include "PreviewFixture.h"

#include "../support/OrientedJpeg.h"

#include <cmath>
#include <string>

namespace {
using namespace previewtest;
namespace oj = orientedjpeg;

TEST_F(PreviewTest, APhonePhotoStoredSidewaysIsShownUpright) {
    TempFolder folder("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        folder.File("phone" + std::to_string(orientation) + ".jpg", oj::Photo(orientation));
    Scan(folder);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const std::string name = "phone" + std::to_string(orientation) + ".jpg";
        const int row = RowOf(name);
        ASSERT_GT(row, 0);
        ClickRow(row);
        EXPECT_EQ(TextOf(C(标签_标识)), "[ " + name + " ]显示正常");
        EXPECT_EQ(TextOf(C(标签_分辨率)),
                  std::to_string(oj::StoredWidth(orientation)) + "*" + std::to_string(oj::StoredHeight(orientation)));

        int wrong = 0, compared = 0;
        for (int y = 1; y < kPanelHeight; y += 3) {
            for (int x = 1; x < kPanelWidth; x += 3) {
                // The scene's point under the panel pixel's centre, at least two scene pixels from
                // a border between quadrants.
                const double sx = (x + 0.5) * oj::kSceneWidth / kPanelWidth;
                const double sy = (y + 0.5) * oj::kSceneHeight / kPanelHeight;
                if (std::abs(sx - oj::kSplitX) < 2 || std::abs(sy - oj::kSplitY) < 2) continue;
                const oj::Rgb c = oj::SceneAt(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
                ++compared;
                wrong += !Near(PanelPixel(x, y), RGB(c.r, c.g, c.b), 10);
            }
        }
        EXPECT_GT(compared, 3000);
        EXPECT_EQ(wrong, 0) << "panel pixels unlike the upright scene";
    }
}

}  // namespace
