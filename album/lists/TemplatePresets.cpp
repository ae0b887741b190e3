/*
 * Gives pictures a template's presets: the delays come from templateDelays, the motion and
 * transition from applyPreset, and every random choice from the one generator a TemplateDraws
 * holds. The same seed and the same order of calls therefore give the same results. applyTemplate
 * works on a copy of the list and counts positions over the checked pictures only.
 */
#include "album/lists/TemplatePresets.h"

#include <array>
#include <span>

namespace album {

int templateMenuIndex(int tag)
{
    // Linear search over the menu order: tag 2 gives 4.
    for (int i = 0; i < kTemplateCount; ++i)
        if (kTemplateMenuTags[std::size_t(i)] == tag)
            return i;
    return -1;
}

TemplateDelays templateDelays(int tag)
{
    // Tags 1, 4, 7 and 8 have their own times; every other tag, known or not, gets 3 s and 1 s.
    switch (tag) {
    case 1: return {5.0, 1.6};
    case 4: return {3.0, 2.6};
    case 7:
    case 8: return {5.0, 1.0};
    default: return {3.0, 1.0};
    }
}

TemplateApplication applyTemplate(const QList<TMyRec>& pictures, int templateTag, TemplateDraws& draws)
{
    TemplateApplication out;
    out.pictures = pictures;
    int position = 0;
    for (TMyRec& item : out.pictures) {
        if (item.CheckState != Qt::Checked)
            continue;
        draws.applyPreset(item, templateTag, position++);
        // Set inside the loop, the album times change only once a checked picture is met; seconds
        // become microseconds, so 1.6 becomes 1600000.
        const TemplateDelays d = templateDelays(templateTag);
        out.pictureDelayTime = d.picture * 1000000;
        out.transitionDelayTime = d.transition * 1000000;
    }
    return out;
}

TemplateDraws::TemplateDraws(uint32_t seed) : generator_(seed) {}

int TemplateDraws::draw(int low, int high)
{
    // A new distribution on each call still draws from the shared generator, so every draw
    // advances it and the order of calls fixes the results.
    return std::uniform_int_distribution<int>(low, high)(generator_);
}

void TemplateDraws::randomMotion(TMyRec& item)
{
    item.PushPullLen = uint8_t(draw(1, 3));
    // A PushPullLen of 3 never gets LenDirection 0; a PushPullLen of 1 or 2 draws from 0..8.
    item.LenDirection = uint8_t(item.PushPullLen == 3 ? draw(1, 8) : draw(0, 8));
}

void TemplateDraws::applyPreset(TMyRec& item, int templateTag, int position)
{
    // pick draws a random entry. cycle takes the entry at position modulo the list size, so tag 9
    // gives 144, 145, 144 for positions 0, 1, 2; a negative position counts as 0.
    const auto pick = [this](std::span<const int> ids) { return ids[draw(0, int(ids.size()) - 1)]; };
    const auto cycle = [position](std::span<const int> ids) {
        return ids[std::size_t(position < 0 ? 0 : position) % ids.size()];
    };
    // Clears PushPullLen only, which is why these templates keep LenDirection.
    const auto still = [&item] { item.PushPullLen = 0; };
    // The delays are written before the switch, so every tag, including an unknown one, gets them.
    const TemplateDelays delays = templateDelays(templateTag);
    item.PictureDelay = delays.picture;
    item.TransitionDelay = delays.transition;
    switch (templateTag) {
    case 1:
        randomMotion(item);
        item.TransitionID = 119;
        break;
    case 2: {
        static constexpr std::array ids{129, 130, 133, 134};
        still();
        item.TransitionID = pick(ids);
        break;
    }
    case 3: {
        static constexpr std::array ids{124, 125, 126, 127};
        still();
        item.TransitionID = pick(ids);
        break;
    }
    case 4:
        item.PushPullLen = uint8_t(draw(1, 2));
        item.LenDirection = uint8_t(draw(0, 3));
        item.TransitionID = 168;
        break;
    case 5: {
        static constexpr std::array ids{135, 136, 132, 131};
        still();
        item.TransitionID = pick(ids);
        break;
    }
    case 6: {
        static constexpr std::array ids{149, 164, 153, 143, 118};
        still();
        item.TransitionID = pick(ids);
        break;
    }
    case 7:
    case 8:
        randomMotion(item);
        item.TransitionID = templateTag == 7 ? 151 : 172;
        break;
    case 9: {
        static constexpr std::array ids{144, 145};
        still();
        item.TransitionID = cycle(ids);
        break;
    }
    case 10: {
        static constexpr std::array ids{139, 140, 141, 142};
        still();
        item.TransitionID = cycle(ids);
        break;
    }
    case 11: {
        static constexpr std::array ids{170, 137, 171, 138};
        still();
        item.TransitionID = cycle(ids);
        break;
    }
    case 12: {
        static constexpr std::array ids{14, 15};
        still();
        item.TransitionID = pick(ids);
        break;
    }
    default:  // 0, and any tag no template has
        still();
        item.LenDirection = 0;
        // Template 0 and unknown tags draw any transition number in
        // kFirstTransition..kLastTransition, both ends included, and also reset LenDirection.
        item.TransitionID = draw(kFirstTransition, kLastTransition);
        break;
    }
}

}  // namespace album
