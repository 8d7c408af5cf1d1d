// How the face finder's box sits on a face, measured again on dlib's 43 annotated faces and their
// landmarks, and the targets a rule gives in frames of its own and of other aspects.
#include "imaging/FaceRule.h"

#include "../support/DlibFaceLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

const std::string kFacesDir = QUILLMERE_DLIB_FACES_DIR;

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

double Deviation(const std::vector<double>& values) {
    const double mean = Mean(values);
    double sum = 0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return values.empty() ? 0 : std::sqrt(sum / values.size());
}

// The constants stand for what the boxes and landmarks say: a change to either shows here.
TEST(FaceRule, TheBoxToFaceRatiosAreWhatDlibsLandmarksGive) {
    const std::vector<testsupport::AnnotatedPicture> pictures =
        testsupport::ReadFaceLists(kFacesDir, {"training_with_face_landmarks.xml", "testing_with_face_landmarks.xml"});
    std::vector<double> faceWidths, eyeLines, aspects;
    for (const testsupport::AnnotatedPicture& picture : pictures) {
        for (const testsupport::AnnotatedFace& face : picture.faces) {
            ASSERT_EQ(face.parts.size(), 68u) << picture.file;
            const testsupport::FacePoint left = face.parts.at(0), right = face.parts.at(16);
            faceWidths.push_back(std::hypot(right.x - left.x, right.y - left.y) / face.width);
            double eyes = 0;
            for (int part = 36; part <= 47; ++part) eyes += face.parts.at(part).y;
            eyeLines.push_back((eyes / 12 - face.top) / face.height);
            aspects.push_back(face.height / face.width);
        }
    }
    ASSERT_EQ(faceWidths.size(), 43u);
    std::printf(
        "  face width / box width %.3f (sd %.3f); eyes below the top / box height %.3f (sd %.3f); "
        "height / width %.3f\n",
        Mean(faceWidths), Deviation(faceWidths), Mean(eyeLines), Deviation(eyeLines), Mean(aspects));
    EXPECT_NEAR(Mean(faceWidths), imaging::kFaceWidthPerBoxWidth, 0.0015);
    EXPECT_NEAR(Mean(eyeLines), imaging::kEyesBelowBoxTop, 0.0015);
    EXPECT_NEAR(Mean(aspects), 1.0, 0.01);
}

// Worked by hand for the card's rule: the box is 207 / 0.914 = 226.48 wide; the eyes lie at
// 14 + 0.93 * 207 = 206.51 from the top, the box's centre 0.208 box heights below them, at
// 253.62: fractions 0.6326 and 0.5751 of the 358 x 441 photo.
TEST(FaceRule, TargetsOfTheCardsRuleInFramesOfSeveralAspects) {
    struct Case {
        const char* frame;
        double width, height;
        double targetWidth, centreY;
    };
    const Case cases[] = {
        {"the card's own photo", 358, 441, 0.6326, 0.5751},
        {"the card's aspect in the view", 302, 372, 0.6326, 0.5751},
        // As tall as the view: 226.48 * 372 / 441 = 191.04 of 316.
        {"the plain view", 316, 372, 0.6046, 0.5751},
        // Wider frames show the photo as tall as they are, so the face's share of the width falls.
        {"a landscape frame", 441, 358, 0.6326 * 358 / 441 * 358 / 441, 0.5751},
        // A narrower frame shows it as wide as the frame, centred on its height: the photo is
        // 441 * 200 / 358 = 246.37 high from 76.82 down, the centre at 76.82 + 253.62 * 200 / 358.
        {"a tall frame", 200, 400, 0.6326, (76.82 + 253.62 * 200 / 358) / 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const FaceTarget target = imaging::FaceTargetFromRule(imaging::kIdCardRule, c.width, c.height);
        EXPECT_NEAR(target.width, c.targetWidth, 0.0002);
        EXPECT_NEAR(target.centreY, c.centreY, 0.0002);
    }
    for (const auto& [rule, width, height] :
         {std::tuple{imaging::FaceWidthRule{}, 316.0, 372.0}, std::tuple{imaging::kIdCardRule, 0.0, 372.0},
          std::tuple{imaging::kIdCardRule, 316.0, std::nan("")}}) {
        const FaceTarget target = imaging::FaceTargetFromRule(rule, width, height);
        EXPECT_EQ(target.width, 0);
        EXPECT_EQ(target.centreY, 0);
    }
}

}  // namespace
