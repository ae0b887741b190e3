#pragma once
// The transition effects: 176 procedures that each draw one step of a change from the old
// picture to the new one. Entry i of the table is transition number i (1..176).
//
// Calling contract, binding for every entry and every caller:
//  - display holds the old picture on entry (the caller copies it in before each call);
//    the procedure draws only on display.
//  - image is the new picture, the same size, never changed.
//  - w, h: frame size; x, y: the frame size scaled by progress (scaledSizeExact below).
//  - progress: percent, more than 0 and less than 100: a whole percent 1..99, or the exact
//    share of a frame of a long transition between whole percents. Whatever an entry derives
//    from it moves with it continuously; at a whole percent it is what the whole percent
//    always gave.
//  - seed: the pattern seed of this transition (the same for every call of one transition);
//    entries that need randomness draw from a generator of their own seeded from it.
//  Both images are QImage::Format_RGB32 (or ARGB32) of exactly w x h pixels.

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace album::effects {

using TEffectProc = void (*)(QImage& display, const QImage& image, int w, int h, int x, int y,
                             double progress, uint32_t seed);

struct TEffect {
    QString Name;
    TEffectProc Proc = nullptr;
};

constexpr int kEffectCount = 176;

// Multiplies into 64 bits and divides with rounding to nearest, halves away from zero.
// A zero divisor gives -1, as the Windows routine does.
int mulDiv(int number, int numerator, int denominator);
// number x progress / denominator to the nearest integer, halves away from zero: mulDiv at a
// whole progress, in between a step of its own. A zero divisor gives -1.
int mulDivProgress(int number, double progress, int denominator);
// The draws of a 32-bit generator taken at progress percent: a draw v is taken when v is under
// this bound, so (v x 100) >> 32 < percent at a whole percent, and the share grows with every
// fraction of a percent. 0 at 0 and below, every draw from 100 on.
uint64_t percentBound(double percent);

struct ScaledSize { int x; int y; };
// X and Y for a frame of w x h at the given progress, keeping the aspect.
ScaledSize scaledSize(int w, int h, int progress);

// The table, indexed 1..kEffectCount (index 0 is unused and has no procedure).
const std::array<TEffect, kEffectCount + 1>& Effects();

// Draws one step of transition number id (1..176) with the contract above; ids out of range
// draw nothing.
void drawTransition(int id, QImage& display, const QImage& image, int progress, uint32_t seed);
// The same at a progress between whole percents: x, y and the procedure's progress follow the
// exact percent, so every frame of a long transition moves by its own share. At a whole percent
// it draws what drawTransition draws.
void drawTransitionExact(int id, QImage& display, const QImage& image, double percent, uint32_t seed);
// x and y at an exact progress: at a whole percent those of scaledSize.
ScaledSize scaledSizeExact(int w, int h, double percent);

// Each family file fills its own entries of the table.
using EffectTable = std::array<TEffect, kEffectCount + 1>;
void registerSlideEffects(EffectTable& table);   // 1-57, 129-136, 173-176
void registerRegionEffects(EffectTable& table);  // 58-118, 124-128, 137-167
void registerPixelEffects(EffectTable& table);   // 119-123, 168-172

}  // namespace album::effects
