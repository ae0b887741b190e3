#pragma once
// Greatest common divisor of frame sizes and the fraction text of an aspect ratio.

#include <QString>

namespace common {

// Euclid's rule on the two values taken as unsigned. When either value is 0 (or b is
// negative) the smaller of the two is returned, so 0 stands for "no common divisor":
// callers dividing by the result must check it.
int GreatestCommonDivisor(int a, int b);

// "16 : 9" for 1.7778, "1 : 2" for 0.5, "2" for 2: a fraction whose value is within 0.001
// of the ratio (or of its fractional part, the whole part added back in). A ratio that is
// not a finite number gives an empty text.
QString RatioToFraction(double ratio);

}  // namespace common
