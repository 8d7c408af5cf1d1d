#pragma once
// What "修复不合格照片…" makes of one picture: the size it writes and the part of the upright
// picture that goes into it. Pure arithmetic, no Windows calls: any thread.
#include "imaging/FaceFinder.h"
#include "imaging/FaceTarget.h"
#include "verify/PhotoRules.h"

#include <cstdint>
#include <optional>

struct RepairSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The page's "限制" as the repair reads it: on, and the most 宽度 and 高度 it lets pass.
struct RepairSizeCap {
    bool on = false;
    int maxWidth = 0;
    int maxHeight = 0;
};

// The size a picture of upright width x height is written at under the rules: exactly the rules'
// width x height when their least and most agree on both sides; else their least width x height
// when both are given; else the picture's own size, made smaller to fit the rules' most (and the
// cap, when on) with its aspect kept, and larger to reach a least given for one side only. Never
// below 1 x 1; 0 x 0 for a picture of no size.
RepairSize RepairTargetSize(const PhotoRules& rules, const RepairSizeCap& cap, uint32_t width, uint32_t height);

struct RepairCrop {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The rectangle of the target's aspect cut from a picture of width x height. Without a face, the
// largest one around the picture's centre. Given a face, with the face's centre as near the
// rectangle's as the picture's edges allow (so a face off to one side is not cut away): the
// largest one again, or, given a preset's rule on the face too, the one that makes the face the
// rule's share of the width with its centre at the rule's height, as large as the picture allows
// when the rule would want more. The one choice of the crop.
RepairCrop ChooseRepairCrop(uint32_t width, uint32_t height, RepairSize target,
                            const std::optional<imaging::FaceBox>& face, const FaceTarget& rule = {});

// The least size a picture must be decoded at so that its crop still holds the target: what the
// DCT scaling may shrink to. {0, 0} when the upright size is unknown (decode it whole).
RepairSize RepairDecodeMinimum(uint32_t uprightWidth, uint32_t uprightHeight, RepairSize target);
