#include "imaging/PhotoPresets.h"

namespace imaging {
namespace {

// Where a face's parts lie in the face finder's box, in the box's own height from its top. The
// detector's boxes are square; measured on the 18 faces of dlib's
// examples/faces/training_with_face_landmarks.xml (the detector's boxes with the 68 landmarks):
// the eyebrows at 0.12, the eyes at 0.31 (0.23 to 0.44), the chin at 1.04 (0.89 to 1.14), and
// the face's width (the jaw line's ends at the ears, landmarks 0 and 16) 0.88 of the box's
// width. The rules measure the top of the hair, which the landmarks do not give: the eyes are
// taken halfway between it and the chin, the usual proportion of a head, which puts it 0.42
// above the box. The head, hair to chin, is then 1.46 boxes high, 1.66 face widths, as an
// adult's 23 cm from crown to chin over a 14 cm wide face.
constexpr double kChinInBox = 1.04;
constexpr double kEyesInBox = 0.31;
constexpr double kHairInBox = kEyesInBox - (kChinInBox - kEyesInBox);  // -0.42
constexpr double kHeadInBoxes = kChinInBox - kHairInBox;               // 1.46
constexpr double kFaceWidthInBox = 0.88;

// A rule that gives the head's height (top of the hair to the chin) and the hair's distance from
// the top edge, in pixels of a frame of that size.
constexpr FaceTarget FaceByHead(double frameWidth, double frameHeight, double hairTop, double head) {
    const double box = head / kHeadInBoxes;
    const double boxTop = hairTop - kHairInBox * box;
    return FaceTarget{box / frameWidth, (boxTop + box / 2) / frameHeight};
}

// A rule that gives the face's width instead of the head's height.
constexpr FaceTarget FaceByWidth(double frameWidth, double frameHeight, double hairTop, double faceWidth) {
    return FaceByHead(frameWidth, frameHeight, hairTop, faceWidth / kFaceWidthInBox * kHeadInBoxes);
}

constexpr PhotoPreset kPresets[] = {
    // 居民身份证制证用数字相片 (GA 461-2004): 358 x 441 px at 350 DPI, 24-bit RGB, JPEG as ISO
    // 10918-1 at quality factor 70, "一般相片的文件容量在14k~20k字节之间"; the face 207 +- 14 px
    // wide, the top of the hair 7 to 21 px below the top edge, the eyes at least 207 px above the
    // bottom edge.
    // source: http://www.wwpfw.com/waihuikaihu/91836.html, read 2026-12
    // source: https://0551fangchan.com/2022-08-24/08413681.html, read 2026-12
    // Face: 207 / 0.88 = 235.2 px box, 0.657 of 358; hair at 14 (the middle of 7 to 21), so the box
    // starts 14 + 0.42 * 235.2 = 112.8 px down and its centre is 230.4 px, 0.522 of 441. The eyes
    // then lie at 112.8 + 0.31 * 235.2 = 185.7 px, 255 px above the bottom (at least 207), the chin
    // at 357 px, 84 px above the bottom (the collar shows).
    {"二代身份证", 358, 441, false, 350, 14, 20, true, true, FaceByWidth(358, 441, 14, 207)},

    // 公务员考试 (one inch: 25 x 35 mm at 300 DPI): at least 295 px wide and 413 px high, JPEG,
    // "20KB至100KB". The second page says 10 KB to 50 KB, 300 DPI or more recommended, and the head
    // about 2/3 of the height. The pages differ on the size; the table takes 20 to 50 KB, what
    // both allow.
    // source: http://qxmh.cn/wenda/357505.html, read 2026-12
    // source: https://www.elite6688.com/post/11504.html, read 2026-12
    // Face: the head 2/3 * 413 = 275.3 px high; neither page places it, so the blank above it is
    // the tenth of the height the CET rule below gives (41.3 px). Box 275.3 / 1.46 = 188.6 px, 0.639
    // of 295; it starts 41.3 + 0.42 * 188.6 = 120.5 px down, its centre 214.8 px, 0.520 of 413.
    {"公务员考试（一寸）", 295, 413, true, 300, 20, 50, true, false, FaceByHead(295, 413, 413 / 10.0, 413 * 2 / 3.0)},

    // 教师资格考试: 150 x 200 px, jpg/jpeg, "不大于200K"; the head and the top of the shoulders,
    // "不得为大头照、半身照". No DPI.
    // source: https://www.zaixue100.com/jiaozia/bkzn-bmzp, read 2026-12
    // Face: the page gives no proportions; its head-and-shoulders on a 3:4 frame is the CET
    // composition below, whose fractions are taken: head 7/10 of 200 = 140 px from 20 px down,
    // box 95.9 px (0.639 of 150), centre 108.2 px (0.541 of 200).
    {"教师资格考试", 150, 200, false, 0, 0, 200, true, false, FaceByHead(150, 200, 200 / 10.0, 200 * 7 / 10.0)},

    // 英语四六级 (the 2019 rule): "采集的图象大小最小为192×144(高×宽)", JPG, "大小在30~40K之间";
    // a tenth of the height blank above the head, the head 7/10, the shoulders 1/5, a tenth blank
    // each side. No DPI.
    // source: https://cet46.wenduedu.com/20200310/39100.html, read 2026-12
    // Face: head 134.4 px from 19.2 px down; box 134.4 / 1.46 = 92.1 px, 0.639 of 144; it starts
    // 19.2 + 0.42 * 92.1 = 57.9 px down, its centre 103.9 px, 0.541 of 192. (The blank sides would
    // leave the head, ears and hair included, 115 px wide; the face of 0.88 * 92.1 = 81 px fits.)
    {"英语四六级", 144, 192, true, 0, 30, 40, true, false, FaceByHead(144, 192, 192 / 10.0, 192 * 7 / 10.0)},

    // The user's own figures: nothing fixed.
    {"自定义", 0, 0, false, 0, 0, 0, false, false, FaceTarget{}},
};

}  // namespace

PhotoPresetTable PhotoPresets() { return PhotoPresetTable{kPresets, sizeof kPresets / sizeof kPresets[0]}; }

const PhotoPreset* FindPhotoPreset(const std::string& name) {
    for (const PhotoPreset& preset : kPresets)
        if (name == preset.name) return &preset;
    return nullptr;
}

}  // namespace imaging
