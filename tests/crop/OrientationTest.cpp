// A phone's photo, stored sideways with an EXIF orientation, through the real window of the crop
// page: a click on its row shows it in the view as the camera saw it, and the crop saved from the
// view holds it so. One case per orientation, each against the upright reference built from the
// stored decode by the test's own table (tests/support/OrientedJpeg.h), scaled as the view scales.
#include "CropViewFixture.h"

#include "common/FileBytes.h"
#include "common/PathText.h"
#include "crop/view/SpritePicture.h"
#include "imaging/decode/PictureDecoder.h"

#include "../support/OrientedJpeg.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
using croptest::CropViewTest;
using croptest::Rendered;
using croptest::TempFolder;
namespace oj = orientedjpeg;

class CropOrientationTest : public CropViewTest {
protected:
    struct Photo {
        std::string name;
        std::string path;
        std::string bytes;
    };
    Photo Write(int orientation) {
        Photo photo;
        photo.name = "phone" + std::to_string(orientation) + ".jpg";
        photo.bytes = oj::Photo(orientation);
        photo.path = PictureFile(photo.name, photo.bytes);
        return photo;
    }

    // The view's pixels where the sprite is drawn, as they must be: the upright reference scaled
    // to the drawn size by the view's own filter, at the sprite's place, clipped to the view.
    // Counts the pixels that differ in `shown` and the ones compared.
    void CompareWithUpright(int orientation, const std::string& bytes, const Rendered& shown, int& wrong,
                            int& compared) {
        imaging::DecodedPicture stored =
            imaging::DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_EQ(stored.status, imaging::DecodeStatus::Ok);
        imaging::DecodedPicture upright = stored;
        upright.width = oj::kSceneWidth;
        upright.height = oj::kSceneHeight;
        upright.bgra = oj::UprightFromStored(orientation, stored.bgra);
        const SpritePicture reference(std::move(upright));

        const CropView::SpriteState s = SpriteNow();
        ASSERT_EQ(s.angle, 0);
        const int left = View().GetSpriteX(Sprite()), top = View().GetSpriteY(Sprite());
        std::vector<uint32_t> expected(size_t(s.drawnWidth) * s.drawnHeight);
        reference.ScaleWindow(s.drawnWidth, s.drawnHeight, 0, 0, s.drawnWidth, s.drawnHeight,
                              reinterpret_cast<uint8_t*>(expected.data()), ptrdiff_t(s.drawnWidth) * 4);
        wrong = compared = 0;
        for (int v = std::max(0, -top); v < s.drawnHeight && top + v < shown.height; ++v) {
            for (int u = std::max(0, -left); u < s.drawnWidth && left + u < shown.width; ++u) {
                ++compared;
                wrong += shown.At(left + u, top + v) != (expected[size_t(v) * s.drawnWidth + u] & 0xFFFFFF);
            }
        }
    }
};

TEST_F(CropOrientationTest, AClickedRowShowsThePhotoUprightAndTheCropSavesItSo) {
    TempFolder storage("orientation-crops");
    SetWindowTextA(C(编辑框_裁剪图片存放路径), storage.Path().c_str());
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const Photo photo = Write(orientation);
        ClickNewRow(photo.path);
        ASSERT_EQ(croptest::TextOf(C(编辑框_裁剪名)), photo.name);
        const CropView::SpriteState s = SpriteNow();
        EXPECT_EQ(s.pictureWidth, int(oj::kSceneWidth)) << "the upright width";
        EXPECT_EQ(s.pictureHeight, int(oj::kSceneHeight));
        EXPECT_EQ(s.drawnWidth, int(oj::kSceneWidth / 4)) << "shown at a quarter";
        EXPECT_EQ(s.drawnHeight, int(oj::kSceneHeight / 4));

        int wrong = 0, compared = 0;
        CompareWithUpright(orientation, photo.bytes, RenderAll(), wrong, compared);
        EXPECT_GE(compared, s.drawnWidth * s.drawnHeight / 2) << "most of the picture lies in the view";
        EXPECT_EQ(wrong, 0) << "view pixels unlike the upright picture's";

        messages.clear();
        Click(按钮_裁剪图片);
        const std::string saved = ReadWholeFile(storage.Path() + "\\" + FirstNamePart(photo.name) + ".jpg");
        const Rendered crop = croptest::ReadRendered(saved);
        ASSERT_EQ(crop.width, 316) << "a crop was saved";
        CompareWithUpright(orientation, photo.bytes, crop, wrong, compared);
        EXPECT_EQ(wrong, 0) << "saved pixels unlike the upright picture's";
    }
}

}  // namespace
