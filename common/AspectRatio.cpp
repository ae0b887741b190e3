/*
 * Finds the greatest common divisor of two frame sizes with Euclid's remainder loop, and writes a
 * ratio as "num : den" text found by a stepwise search for a nearby fraction.
 */
#include "common/AspectRatio.h"

#include <cmath>
#include <cstdint>

namespace common {

namespace {

QString floatText(double v)
{
    // Fifteen significant digits in 'g' form print whole values without a decimal point, so 16.0
    // becomes "16".
    return QString::number(v, 'g', 15);
}

}  // namespace

int GreatestCommonDivisor(int a, int b)
{
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    uint32_t smaller = ua < ub ? ua : ub;
    uint32_t larger = ua < ub ? ub : ua;
    if (b <= 0 || smaller == 0)
        return static_cast<int>(smaller);
    // For 1920 and 1080 the remainders are 840, 240, 120 and then 0, which gives 120.
    while (uint32_t rest = larger % smaller) {
        larger = smaller;
        smaller = rest;
    }
    return static_cast<int>(smaller);
}

QString RatioToFraction(double ratio)
{
    if (!std::isfinite(ratio))
        return {};
    double whole = std::trunc(ratio);
    if (ratio == whole)
        return floatText(ratio);

    const bool small = std::fabs(ratio) <= 1.0;
    const double v = small ? ratio : std::fabs(ratio - whole);
    // v lies strictly between -1 and 1 and is not 0, so the search ends within about
    // 1000 steps of each of num and den.
    double num = 0;
    double den = 1;
    // Each step raises den while the fraction is too large, and otherwise moves num one step
    // toward v's sign. For 1.7778, v = 0.7778 stops at 7/9, and 1*9+7 gives "16 : 9".
    while (std::fabs(num / den - v) > 0.001) {
        if (std::fabs(num / den) > std::fabs(v))
            den += 1;
        else
            num += v < 0 ? -1 : 1;
    }
    const QString denText = QStringLiteral(" : ") + floatText(den);
    if (small)
        return floatText(num) + denText;
    if (whole >= 0)
        return floatText(whole * den + num) + denText;
    // For -1.5, whole is -1 and v is 0.5, which gives 1/2; the magnitude 1*2+1 with a minus sign
    // gives "-3 : 2".
    return u'-' + floatText(std::fabs(whole) * den + num) + denText;
}

}  // namespace common
