#pragma once
// The presets a template gives a picture, as it joins the list or when the template is applied
// to the whole list: transition, motion and delays.
// Each list, and each application of a template, draws from one generator of its own, seeded
// once, so the random templates give a varied choice that a seed makes reproducible.

#include "album/lists/AlbumItem.h"

#include <QList>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace album {

inline constexpr int kTemplateCount = 13;
// The tag of each item of the Template menu, in menu order (its captions follow this order).
inline constexpr std::array<int, kTemplateCount> kTemplateMenuTags{0, 1, 4, 5, 2, 6, 12, 3, 7, 8, 9, 10, 11};
// The menu position of a tag; -1 for a tag no template has.
int templateMenuIndex(int tag);

// A template's display and transition times, seconds.
struct TemplateDelays {
    double picture = 3.0;
    double transition = 1.0;
};
TemplateDelays templateDelays(int tag);

class TemplateDraws {
public:
    explicit TemplateDraws(uint32_t seed);

    // Sets transition, motion and delays of item by the template tag. position is the number
    // of checked pictures already in the list before the item (for the cycling templates).
    // A tag outside 0..12 is treated as template 0. The static templates other than 0 leave
    // LenDirection as it is.
    void applyPreset(TMyRec& item, int templateTag, int position);

private:
    int draw(int low, int high);  // inclusive
    void randomMotion(TMyRec& item);

    std::mt19937 generator_;
};

// A template applied to the picture list: each checked picture (list order, positions counting
// the checked ones only) gets the preset; unchecked pictures keep theirs. The album's default
// times (microseconds) change only when at least one picture is checked.
struct TemplateApplication {
    QList<TMyRec> pictures;
    std::optional<double> pictureDelayTime;
    std::optional<double> transitionDelayTime;
};
TemplateApplication applyTemplate(const QList<TMyRec>& pictures, int templateTag, TemplateDraws& draws);

}  // namespace album
