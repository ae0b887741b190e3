#pragma once
// The presets a template gives a picture as it joins the list: transition, motion and delays.
// Each list draws from one generator of its own, seeded once, so the random templates give a
// varied choice across the pictures that a seed makes reproducible.

#include "album/lists/AlbumItem.h"

#include <cstdint>
#include <random>

namespace album {

inline constexpr int kTemplateCount = 13;

class TemplateDraws {
public:
    explicit TemplateDraws(uint32_t seed);

    // Sets transition, motion and delays of item by the template tag. position is the number
    // of checked pictures already in the list before the item (for the cycling templates).
    // A tag outside 0..12 is treated as template 0.
    void applyPreset(TMyRec& item, int templateTag, int position);

private:
    int draw(int low, int high);  // inclusive
    void randomMotion(TMyRec& item);

    std::mt19937 generator_;
};

}  // namespace album
