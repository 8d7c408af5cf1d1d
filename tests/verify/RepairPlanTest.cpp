// The repair's arithmetic: the size it writes, the crop it takes (with and without a face) and
// how small the picture may be decoded; and the name it writes under.
#include "verify/RepairPlan.h"
#include "verify/RepairTask.h"

#include <gtest/gtest.h>

namespace {

// Sets only the four side limits and leaves every other rule at its default; a 0 here means that
// side has no limit.
PhotoRules Sizes(int minWidth, int maxWidth, int minHeight, int maxHeight) {
    PhotoRules rules;
    rules.minWidth = minWidth;
    rules.maxWidth = maxWidth;
    rules.minHeight = minHeight;
    rules.maxHeight = maxHeight;
    return rules;
}

// The cases follow the order the rules are tried. Equal least and most give an exact size, which
// overrides even an enabled cap. Otherwise any least sizes are used. Otherwise the picture's own
// size is scaled down to the most sizes and then to the cap. For example, 4000 x 3000 under a most
// of 600 x 300 gives 600 x 450 by width alone, which is too tall, so height binds at 300 / 3000
// and gives 400 x 300.
TEST(RepairTargetSize, ExactThenLeastThenTheOwnSizeWithinTheLimits) {
    // off is a default cap and acts as disabled, while an enabled cap of 0 x 0 leaves the size as
    // it is.
    const RepairSizeCap off, cap500{true, 500, 500};
    struct Case {
        const char* what;
        PhotoRules rules;
        RepairSizeCap cap;
        uint32_t width, height;
        uint32_t targetWidth, targetHeight;
    };
    const Case cases[] = {
        {"exact, from a larger picture", Sizes(358, 358, 441, 441), off, 3000, 4000, 358, 441},
        {"exact, from a smaller one, the cap aside", Sizes(358, 358, 441, 441), {true, 100, 100}, 40, 30, 358, 441},
        {"least on both sides", Sizes(295, 0, 413, 0), off, 3000, 4000, 295, 413},
        {"least with a larger most", Sizes(295, 600, 413, 800), off, 3000, 4000, 295, 413},
        {"no size rule: the own size", Sizes(0, 0, 0, 0), off, 640, 480, 640, 480},
        {"most width, aspect kept", Sizes(0, 600, 0, 0), off, 4000, 3000, 600, 450},
        {"most height binds first", Sizes(0, 600, 0, 300), off, 4000, 3000, 400, 300},
        {"within the most already", Sizes(0, 600, 0, 600), off, 300, 200, 300, 200},
        {"the cap, when on", Sizes(0, 0, 0, 0), cap500, 4000, 3000, 500, 375},
        {"a most, then the cap", Sizes(0, 400, 0, 0), cap500, 3000, 4000, 375, 500},
        {"the cap's 0 caps nothing", Sizes(0, 0, 0, 0), {true, 0, 0}, 640, 480, 640, 480},
        {"one least alone enlarges", Sizes(800, 0, 0, 0), off, 400, 300, 800, 600},
        {"a side rounds to the nearest", Sizes(0, 100, 0, 0), off, 300, 199, 100, 66},
        {"never below 1 x 1", Sizes(0, 10, 0, 0), off, 10000, 1, 10, 1},
        {"a picture of no size", Sizes(0, 100, 0, 0), off, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RepairSize size = RepairTargetSize(c.rules, c.cap, c.width, c.height);
        EXPECT_EQ(size.width, c.targetWidth);
        EXPECT_EQ(size.height, c.targetHeight);
    }
}

// The crop keeps the target's aspect at the largest size the picture allows. It is centred on the
// picture, or on the face's centre, and then clamped inside the picture. For example, 4000 x 3000
// to 358:441 is 3000 * 358 / 441 = 2435 wide and sits at left (4000 - 2435) / 2 = 782. A face
// centred at 3700 would push the crop past the edge, so it is clamped to 4000 - 2435 = 1565.
TEST(ChooseRepairCrop, TheTargetsAspectAroundTheCentreOrTheFace) {
    using imaging::FaceBox;
    struct Case {
        const char* what;
        uint32_t width, height;
        RepairSize target;
        std::optional<FaceBox> face;
        RepairCrop crop;
    };
    // Half-pixel offsets round down, as in 11 - 10 = 1 giving left 0, and a face box of zero size
    // is treated as no face.
    const Case cases[] = {
        {"landscape to the ID card's portrait", 4000, 3000, {358, 441}, std::nullopt, {782, 0, 2435, 3000}},
        {"portrait, narrower than the target", 3000, 4000, {358, 441}, std::nullopt, {0, 152, 3000, 3696}},
        {"the same aspect: all of it", 716, 882, {358, 441}, std::nullopt, {0, 0, 716, 882}},
        {"odd leftovers split down", 11, 10, {1, 1}, std::nullopt, {0, 0, 10, 10}},
        {"a face on the left", 4000, 3000, {358, 441}, FaceBox{900, 1000, 400, 400}, {0, 0, 2435, 3000}},
        {"a face right of the centre", 4000, 3000, {358, 441}, FaceBox{2300, 1000, 400, 400}, {1282, 0, 2435, 3000}},
        {"a face at the right edge", 4000, 3000, {358, 441}, FaceBox{3500, 1000, 400, 400}, {1565, 0, 2435, 3000}},
        {"a face low in a tall picture", 3000, 4000, {358, 441}, FaceBox{1300, 3300, 400, 400}, {0, 304, 3000, 3696}},
        {"an empty face box counts as none", 4000, 3000, {358, 441}, FaceBox{0, 0, 0, 0}, {782, 0, 2435, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RepairCrop crop = ChooseRepairCrop(c.width, c.height, c.target, c.face);
        EXPECT_EQ(crop.left, c.crop.left);
        EXPECT_EQ(crop.top, c.crop.top);
        EXPECT_EQ(crop.width, c.crop.width);
        EXPECT_EQ(crop.height, c.crop.height);
    }
}

// The crop of a picture decoded at the minimum still holds the target, at the least size that does.
TEST(RepairDecodeMinimum, TheLeastPictureWhoseCropHoldsTheTarget) {
    struct Case {
        const char* what;
        uint32_t width, height;
        RepairSize target;
        RepairSize least;
    };
    // 3000 x 4000 to 358 x 441 needs width 358, so the height is 358 * 4 / 3 = 477.3, rounded up
    // to 478.
    const Case cases[] = {
        {"a 12-megapixel landscape to the ID card", 4000, 3000, {358, 441}, {589, 441}},
        {"a portrait", 3000, 4000, {358, 441}, {358, 478}},
        {"a picture smaller than the target: whole", 400, 300, {358, 441}, {400, 300}},
        {"an unknown size", 0, 0, {358, 441}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RepairSize least = RepairDecodeMinimum(c.width, c.height, c.target);
        EXPECT_EQ(least.width, c.least.width);
        EXPECT_EQ(least.height, c.least.height);
        // The crop check is skipped when the minimum is 0 or no smaller than the picture, because
        // the whole picture is then decoded as it is.
        if (c.least.width == 0 || c.least.width >= c.width) continue;
        const RepairCrop crop = ChooseRepairCrop(least.width, least.height, c.target, std::nullopt);
        EXPECT_GE(crop.width, c.target.width);
        EXPECT_GE(crop.height, c.target.height);
    }
}

// Only the text after the last dot is replaced. A name without a dot gets ".jpg" appended, and a
// leading dot alone is not taken as an extension.
TEST(RepairedName, TheLastExtensionBecomesJpg) {
    EXPECT_EQ(RepairedName("IMG_0013.png"), "IMG_0013.jpg");
    EXPECT_EQ(RepairedName("IMG_0001.jpg"), "IMG_0001.jpg");
    EXPECT_EQ(RepairedName("张三.身份证.jpeg"), "张三.身份证.jpg");
    EXPECT_EQ(RepairedName("photo"), "photo.jpg");
    EXPECT_EQ(RepairedName(".hidden"), ".hidden.jpg");
}

}  // namespace
