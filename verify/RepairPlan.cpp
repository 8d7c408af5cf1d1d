#include "verify/RepairPlan.h"

#include <algorithm>
#include <cmath>

RepairSize RepairTargetSize(const PhotoRules& rules, const RepairSizeCap& cap, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    const bool exact = rules.minWidth > 0 && rules.minWidth == rules.maxWidth && rules.minHeight > 0 &&
                       rules.minHeight == rules.maxHeight;
    if (exact || (rules.minWidth > 0 && rules.minHeight > 0))
        return {static_cast<uint32_t>(rules.minWidth), static_cast<uint32_t>(rules.minHeight)};
    double scale = 1;
    auto fitWithin = [&scale](int most, uint32_t side) {
        if (most > 0 && side * scale > most) scale = double(most) / side;
    };
    fitWithin(rules.maxWidth, width);
    fitWithin(rules.maxHeight, height);
    // A cap of 0 lets nothing pass the verification either way: the rules' size stands then.
    if (cap.on) {
        fitWithin(cap.maxWidth, width);
        fitWithin(cap.maxHeight, height);
    }
    if (rules.minWidth > 0 && width * scale < rules.minWidth) scale = double(rules.minWidth) / width;
    if (rules.minHeight > 0 && height * scale < rules.minHeight) scale = double(rules.minHeight) / height;
    // Rounded to the nearest: a side fitted to a limit lands on it, the other stays within its own.
    auto side = [scale](uint32_t length) {
        return static_cast<uint32_t>(std::max(1.0, std::min(double(UINT32_MAX), std::floor(length * scale + 0.5))));
    };
    return {side(width), side(height)};
}

RepairCrop ChooseRepairCrop(uint32_t width, uint32_t height, RepairSize target,
                            const std::optional<imaging::FaceBox>& face, const FaceTarget& rule) {
    if (width == 0 || height == 0 || target.width == 0 || target.height == 0) return {0, 0, width, height};
    const uint64_t w = width, h = height, tw = target.width, th = target.height;
    uint64_t cropWidth = w, cropHeight = h;
    if (w * th > h * tw)
        cropWidth = std::clamp<uint64_t>((h * tw + th / 2) / th, 1, w);  // wider than the target
    else
        cropHeight = std::clamp<uint64_t>((w * th + tw / 2) / tw, 1, h);
    const bool faced = face && face->width > 0 && face->height > 0;
    // Twice the centre, in whole pixels: the picture's, or the face's.
    uint64_t centreX2 = w, centreY2 = h;
    if (faced) {
        centreX2 = 2 * uint64_t{face->left} + face->width;
        centreY2 = 2 * uint64_t{face->top} + face->height;
    }
    if (faced && rule.width > 0 && rule.centreY > 0) {
        // The width that gives the face its share; never wider than the largest rectangle.
        const double wanted = face->width / rule.width;
        if (wanted < static_cast<double>(cropWidth)) {
            cropWidth = std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(wanted)));
            cropHeight = std::clamp<uint64_t>((cropWidth * th + tw / 2) / tw, 1, h);
        }
        // The rectangle's centre lies where the face's must sit at the rule's height.
        const double shift = (0.5 - rule.centreY) * static_cast<double>(cropHeight);
        centreY2 = static_cast<uint64_t>(std::max(0.0, static_cast<double>(centreY2) + 2 * shift));
    }
    auto start = [](uint64_t centre2, uint64_t length, uint64_t whole) {
        const uint64_t wanted = centre2 > length ? (centre2 - length) / 2 : 0;
        return static_cast<uint32_t>(std::min(wanted, whole - length));
    };
    return {start(centreX2, cropWidth, w), start(centreY2, cropHeight, h), static_cast<uint32_t>(cropWidth),
            static_cast<uint32_t>(cropHeight)};
}

RepairSize RepairDecodeMinimum(uint32_t uprightWidth, uint32_t uprightHeight, RepairSize target) {
    if (uprightWidth == 0 || uprightHeight == 0 || target.width == 0 || target.height == 0) return {};
    const RepairCrop crop = ChooseRepairCrop(uprightWidth, uprightHeight, target, std::nullopt);
    // The crop shrinks with the picture: the picture must be as many times the target as it is the crop.
    auto least = [](uint64_t whole, uint64_t cropped, uint64_t wanted) {
        return static_cast<uint32_t>(std::min<uint64_t>(whole, (wanted * whole + cropped - 1) / cropped));
    };
    return {least(uprightWidth, crop.width, target.width), least(uprightHeight, crop.height, target.height)};
}
