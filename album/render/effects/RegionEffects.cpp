// The region-clipped reveals: each entry copies the whole new picture through a region that
// grows with the progress.
#include "album/render/effects/Effect.h"
#include "album/render/effects/Mask.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace album::effects {

namespace {

using Points = std::vector<QPoint>;

// Inputs for one frame, built per call by regionEffect. Progress is read as a percent:
// rotatingShape turns a full 2π at 100, and sweep uses its ceiling as a vertex count. The seed
// feeds every random pattern, so equal inputs draw the same mask.
struct Frame {
    int W, H, X, Y;
    double Progress;
    uint32_t seed;
};

// Random(n) of the drawing routines: 0 .. n - 1, and 0 for n <= 0. One generator per call
// keeps concurrent transitions apart and a seeded pattern reproducible.
class EffectRandom {
public:
    // Each EffectRandom owns its own mt19937. A given seed therefore yields the same draw sequence
    // no matter what other transitions are doing.
    explicit EffectRandom(uint32_t seed) : m_engine(seed) {}
    // Scales one 32-bit draw into 0 .. n - 1 by a multiply and shift instead of a modulo. For
    // example, v = 0x80000000 and n = 10 gives (0x80000000 * 10) >> 32 = 5. A draw is consumed
    // even when n <= 0, so the stream stays aligned for the draws that follow.
    int operator()(int n) {
        // The 64-bit product keeps v * n from overflowing for any int n.
        const uint64_t v = draw();
        return n <= 0 ? 0 : int((v * uint64_t(n)) >> 32);
    }
    // The next raw 32-bit draw.
    uint32_t draw() { return uint32_t(m_engine()); }

private:
    // The engine state advances with every draw or call, so the order of calls fixes the pattern.
    std::mt19937 m_engine;
};

// The ragged and spot edges change from frame to frame: their generator is fed the progress
// too, so a frame is still reproducible for a given seed.
EffectRandom frameRandom(const Frame& f) {
    // The whole percent as it always was; a fraction of a percent gives a pattern of its own.
    const double whole = std::floor(f.Progress);
    // The whole part goes in the low bits and the fraction, scaled to 16 bits, in the high half.
    // For example, Progress 37.5 gives key = 37 ^ (32768 << 16) = 37 ^ 0x80000000.
    const uint32_t key = uint32_t(whole) ^ (uint32_t((f.Progress - whole) * 65536.0) << 16);
    // Multiplying spreads the key's bits before they are mixed into the seed, so neighbouring
    // percents start unrelated sequences.
    return EffectRandom(f.seed ^ (key * 0x9E3779B9u));
}

// Round to nearest, halves to the even neighbour.
int roundEven(long double v) { return int(std::nearbyint(v)); }

// Returns the filled polygon as a w × h mask.
CoverageMask CreatePolyRgn(int w, int h, const Points& points) {
    return CoverageMask::polygon(w, h, points);
}

// The first shape, then every further one combined into it left to right.
CoverageMask chainPolygons(int w, int h, CombineMode mode, std::initializer_list<Points> shapes) {
    // With an empty list, this freshly constructed mask is returned as it stands.
    CoverageMask mask(w, h);
    bool first = true;
    for (const Points& shape : shapes) {
        // The first shape is copied in so that later shapes combine with it and not with the
        // mask's initial content.
        mask.fillPolygon(shape, first ? CombineMode::Copy : mode);
        first = false;
    }
    return mask;
}

// Stripes of height S alternate with gaps of S; A drives the horizontal stripes and B the vertical
// ones. Kinds 1 and 5 grow from the right or bottom, kinds 2 and 4 from the left or top, and kind
// 3 grows from both sides on alternate stripes. Once A exceeds W, kinds 4 and 5 switch sides to
// fill the gaps.
CoverageMask CreateStripesRgn(int A, int B, int W, int H, int HKind, int VKind) {
    TComplexRegion rgn;
    // The stripe height follows the shorter side: 640 × 480 gives S = 480 / 50 + 1 = 10.
    const int S = std::min(W, H) / 50 + 1;
    // Past W, t starts at S, so each step fills the gap band t - S .. t completely and grows the
    // band at t by A - W.
    for (int t = A > W ? S : 0; t < H + S; t += 2 * S) {
        if (A > W) {
            // With W = 640 and A = 700, kind 1 fills x 580 .. 640 of this band, and kind 2 fills 0
            // .. 60.
            if (HKind == 1 || HKind == 4) rgn.AddRect(2 * W - A, t, W, t + S);
            else if (HKind == 2 || HKind == 5) rgn.AddRect(0, t, A - W, t + S);
            rgn.AddRect(0, t - S, W, t);
        } else if (HKind == 1 || HKind == 5) {
            rgn.AddRect(W - A, t, W, t + S);
        } else if (HKind == 2 || HKind == 4) {
            rgn.AddRect(0, t, A, t + S);
        } else if (HKind == 3) {
            // Kind 3 offsets its left stripes by one band, so left and right stripes interleave
            // instead of meeting.
            rgn.AddRect(0, t + S, A, t + 2 * S);
            rgn.AddRect(W - A, t, W, t + S);
        }
    }
    // The same scheme rotated: columns of width S driven by B against H.
    for (int l = B > H ? S : 0; l < W + S; l += 2 * S) {
        if (B > H) {
            if (VKind == 1 || VKind == 4) rgn.AddRect(l, 2 * H - B, l + S, H);
            else if (VKind == 2 || VKind == 5) rgn.AddRect(l, 0, l + S, B - H);
            rgn.AddRect(l - S, 0, l, H);
        } else if (VKind == 1 || VKind == 5) {
            rgn.AddRect(l, H - B, l + S, H);
        } else if (VKind == 2 || VKind == 4) {
            rgn.AddRect(l, 0, l + S, B);
        } else if (VKind == 3) {
            rgn.AddRect(l, H - B, l + S, H);
            rgn.AddRect(l + S, 0, l + 2 * S, B);
        }
    }
    return rgn.CreateRegion(W, H);
}

// Bands S wide with a jittered length L make the edge ragged. Kinds 1 and 2 grow from the right or
// bottom and from the left or top, kind 3 grows outward from the centre line, and the default kind
// grows from both edges.
CoverageMask CreateRaggedRgn(EffectRandom& random, int A, int B, int W, int H, int HKind,
                             int VKind) {
    TComplexRegion rgn;
    // 640 × 480 gives S = 480 / 200 + 1 = 3.
    const int S = std::min(W, H) / 200 + 1;
    // RW and RH are the remainders the step S leaves over W and H. Each band is lengthened by them
    // so the bands still cover the leftover pixels at the far end.
    const int RW = W % S, RH = H % S, HW = W / 2, HH = H / 2;
    if (HKind != 0) {
        // The jitter is W / 10 while A is still below W and zero afterwards, so the edge turns
        // straight once A reaches W. With J = 0, random(0) returns 0 and L equals A.
        const int J = A < W ? W / 10 : 0;
        for (int t = 0; t < H; t += S) {
            // L lies in A - J .. A + J - 1. For W = 640, J = 64, that spans A - 64 .. A + 63.
            const int L = random(2 * J) - J + A;
            const int b = t + S + RH;
            // Kinds 3 and 4 split the length into two halves, one on each side of the centre line
            // or one at each edge.
            const int h = L / 2;
            switch (HKind) {
            case 1: rgn.AddRect(W - L, t, W, b); break;
            case 2: rgn.AddRect(0, t, L, b); break;
            case 3:
                rgn.AddRect(HW - h, t, HW, b);
                rgn.AddRect(HW, t, HW + h, b);
                break;
            default:
                rgn.AddRect(W - h, t, W, b);
                rgn.AddRect(0, t, h, b);
            }
        }
    }
    if (VKind != 0) {
        // Vertical counterpart, with jitter H / 10 while B is below H.
        const int J = B < H ? H / 10 : 0;
        for (int l = 0; l < W; l += S) {
            const int L = random(2 * J) + B - J;
            const int r = l + S + RW;
            const int h = L / 2;
            switch (VKind) {
            case 1: rgn.AddRect(l, H - L, r, H); break;
            case 2: rgn.AddRect(l, 0, r, L); break;
            case 3:
                rgn.AddRect(l, HH - h, r, HH);
                rgn.AddRect(l, HH, r, HH + h);
                break;
            default:
                rgn.AddRect(l, H - h, r, H);
                rgn.AddRect(l, 0, r, h);
            }
        }
    }
    return rgn.CreateRegion(W, H);
}

// Paints a solid run of A (or B) from one side, plus scattered D × D spots in a zone ahead of its
// edge. The spots thin out with distance.
CoverageMask CreateSpotsRgn(EffectRandom& random, int A, int B, int W, int H, int HKind,
                            int VKind) {
    TComplexRegion rgn;
    // A spot k places ahead of the edge appears with probability 1/k, 2/k for the nearer ones.
    auto spotAt = [&random](int k, int nearLimit) { return random(k) <= (k <= nearLimit ? 1 : 0); };
    if (HKind != 0) {
        // For W = 640, Zone = 64, D = max(2, 3) = 3, Step = 1, N = 21 and T = 192 / 12 = 16. Spots
        // 1 to 16 places out use the higher odds. A zero zone still yields D = 2 and N = 0, so no
        // spots are drawn.
        const int Zone = A < W ? W / 10 : 0;
        const int D = std::max(2, Zone / 20), Step = D / 2, N = Zone / D;
        const int T = (3 * Zone) / (4 * D);
        // Rows advance by D / 2 while each is D tall, so neighbouring rows overlap by half.
        for (int t = 0; t < H; t += Step) {
            if (HKind == 1) {
                rgn.AddRect(W - A, t, W, t + D);
                // k runs from far to near, and each k draws once. The number and order of draws
                // per row is therefore fixed, which keeps the frame reproducible.
                for (int k = N; k >= 1; --k)
                    if (spotAt(k, T)) rgn.AddRect(W - A - k * D, t, W - A - k * D + D, t + D);
            } else {
                rgn.AddRect(0, t, A, t + D);
                for (int k = N; k >= 1; --k)
                    if (spotAt(k, T)) rgn.AddRect(A + (k - 1) * D, t, A + k * D, t + D);
            }
        }
    }
    if (VKind != 0) {
        const int Zone = B < H ? H / 10 : 0;
        const int D = std::max(2, Zone / 20), Step = D / 2, N = Zone / D;
        const int T = (3 * Zone) / (4 * D);
        for (int l = 0; l < W; l += Step) {
            if (VKind == 1) {
                rgn.AddRect(l, H - B, l + D, H);
                for (int k = N; k >= 1; --k)
                    if (spotAt(k, T)) rgn.AddRect(l, H - B - k * D, l + D, H - B - k * D + D);
            } else {
                rgn.AddRect(l, 0, l + D, B);
                for (int k = N; k >= 1; --k)
                    if (spotAt(k, T)) rgn.AddRect(l, B + (k - 1) * D, l + D, B + k * D);
            }
        }
    }
    return rgn.CreateRegion(W, H);
}

// Builds a fan polygon from the centre to Count arc points. Point i sits at StartAngle + (i -
// 1)/Count of the span, and with Count = 0 only the centre remains.
CoverageMask CreateSectorRgn(int w, int h, int CX, int CY, int Radius, long double StartAngle,
                             long double EndAngle, int Count) {
    Points points{{CX, CY}};
    for (int i = 1; i <= Count; ++i) {
        const long double a = StartAngle + (i - 1) * (EndAngle - StartAngle) / Count;
        points.emplace_back(CX + roundEven(Radius * std::cos(a)), CY + roundEven(Radius * std::sin(a)));
    }
    return CreatePolyRgn(w, h, points);
}

// Rotates each point about (CX, CY) and rounds half to even. With y pointing down the screen, a
// positive Angle turns clockwise on screen.
void RotatePoints(Points& points, int CX, int CY, long double Angle) {
    const long double c = std::cos(Angle), s = std::sin(Angle);
    for (QPoint& p : points) {
        const long double dx = p.x() - CX, dy = p.y() - CY;
        p = QPoint(CX + roundEven(dx * c - dy * s), CY + roundEven(dx * s + dy * c));
    }
}

// Cells of a grid with pitch 2S, centred at S, 3S, 5S, ... while the cell starts inside.
template <typename Visit>
void forEachCell(int W, int H, int S, Visit&& visit) {
    // For W = 640 and S = 10, the cx values are 10, 30, …, 630: 32 columns, since 650 - 10 is not
    // below 640.
    for (int cx = S; cx - S < W; cx += 2 * S)
        for (int cy = S; cy - S < H; cy += 2 * S) visit(cx, cy);
}

CoverageMask triangleFragments(const Frame& f) {
    // The pitch is 2CW by 2CH, and the rows run one cell past H so the bottom edge is covered. 640
    // wide gives CW = 65.
    const int CW = f.W / 10 + 1, CH = f.H / 10 + 1;
    const int DX = mulDivProgress(CW, f.Progress, 50), DY = mulDivProgress(CH, f.Progress, 50);
    CoverageMask mask(f.W, f.H);
    for (int cx = CW; cx - CW < f.W; cx += 2 * CW)
        for (int cy = CH; cy - CH < f.H + CH; cy += 2 * CH)
            mask.fillPolygon(Points{{cx - DX, cy - DY}, {cx, cy + DY}, {cx + DX, cy - DY}});
    return mask;
}

CoverageMask randomSquares(const Frame& f) {
    // Every frame replays the same seeded sequence in the same cell order, so a cell's draw never
    // changes. Whether it shows depends only on how that draw compares with the bound.
    EffectRandom random(f.seed);  // the same pattern on every call of one transition
    TComplexRegion rgn;
    const int S = std::min(f.W, f.H) / 50 + 1;
    const uint64_t bound = percentBound(f.Progress);
    forEachCell(f.W, f.H, S, [&](int cx, int cy) {
        // Each shown cell is a 2S square centred on the grid point, so neighbouring cells tile
        // without gaps.
        if (random.draw() < bound) rgn.AddRect(cx - S, cy - S, cx + S, cy + S);
    });
    return rgn.CreateRegion(f.W, f.H);
}

CoverageMask blinds(const Frame& f, bool vertical) {
    TComplexRegion rgn;
    // The slat pitch is 2S along the chosen axis, so slats of half-width A close the gaps once A
    // reaches S.
    const int S = (vertical ? f.W : f.H) / 40 + 1;
    const int A = mulDivProgress(S, f.Progress, 100);
    for (int c = S; c - S < (vertical ? f.W : f.H); c += 2 * S) {
        if (vertical) rgn.AddRect(c - A, 0, c + A, f.H);
        else rgn.AddRect(0, c - A, f.W, c + A);
    }
    return rgn.CreateRegion(f.W, f.H);
}

// Slats at a pitch that grows with the progress; number 139 to 142.
CoverageMask irregularBlinds(const Frame& f, int number) {
    const int P = number <= 140 ? f.X : f.Y;
    // Returns an empty mask when the pitch P is zero or negative, because the pitch loops below
    // would never finish.
    if (P <= 0) return {};
    const int A = mulDivProgress(P, f.Progress, 100);
    TComplexRegion rgn;
    switch (number) {
    // Slats start at every multiple of P and grow rightward by A (139), leftward from the right
    // edge (140), downward (141) or upward from the bottom (default, 142).
    case 139: for (int l = 0; l < f.W; l += P) rgn.AddRect(l, 0, l + A, f.H); break;
    case 140: for (int r = f.W; r > 0; r -= P) rgn.AddRect(r - A, 0, r, f.H); break;
    case 141: for (int t = 0; t < f.H; t += P) rgn.AddRect(0, t, f.W, t + A); break;
    default: for (int b = f.H; b > 0; b -= P) rgn.AddRect(0, b - A, f.W, b); break;
    }
    return rgn.CreateRegion(f.W, f.H);
}

CoverageMask rectangleFragments(const Frame& f) {
    const int S = std::min(f.W, f.H) / 10 + 1;
    // Squares of half-size A centred on the 2S grid meet each other once A reaches S.
    const int A = mulDivProgress(S, f.Progress, 100);
    TComplexRegion rgn;
    forEachCell(f.W, f.H, S, [&](int cx, int cy) { rgn.AddRect(cx - A, cy - A, cx + A, cy + A); });
    return rgn.CreateRegion(f.W, f.H);
}

// Bars across the travel plus slats at a growing pitch; number 146 to 149.
CoverageMask barsAndSlats(const Frame& f, int number) {
    const bool across = number <= 147;  // slats are columns, bars are rows
    const int pitch = across ? f.X : f.Y;
    // Bars are 2A thick and spaced 3T apart, starting at -T so the first bar also covers the top
    // or left edge.
    const int T = (across ? f.H : f.W) / 20;
    // Both loop steps must be positive, or a loop would not end.
    if (pitch <= 0 || T <= 0) return {};
    const int A = mulDivProgress(T, f.Progress, 100);
    const int A2 = mulDivProgress(pitch, f.Progress, 100);
    TComplexRegion rgn;
    if (across) {
        for (int y = -T; y < f.H; y += 3 * T) rgn.AddRect(0, y - A, f.W, y + A);
        if (number == 146)
            for (int l = 0; l < f.W; l += pitch) rgn.AddRect(l, 0, l + A2, f.H);
        else
            for (int r = f.W; r > 0; r -= pitch) rgn.AddRect(r - A2, 0, r, f.H);
    } else {
        for (int x = -T; x < f.W; x += 3 * T) rgn.AddRect(x - A, 0, x + A, f.H);
        if (number == 148)
            for (int t = 0; t < f.H; t += pitch) rgn.AddRect(0, t, f.W, t + A2);
        else
            for (int b = f.H; b > 0; b -= pitch) rgn.AddRect(0, b - A2, f.W, b);
    }
    return rgn.CreateRegion(f.W, f.H);
}

// Rectangle, star or spiralling rectangle turning once over the transition; number 150 to 152.
CoverageMask rotatingShape(const Frame& f, int number) {
    const int hW = half(f.W), hH = half(f.H), hX = half(f.X), hY = half(f.Y);
    // Progress 100 gives 100π/50 = 2π, one full turn.
    long double angle = f.Progress * std::numbers::pi_v<long double> / 50;
    if (f.seed & 1u) angle = -angle;  // the turning direction follows the new picture
    Points points;
    // Number 151 is an eight-point star with tips at 2X and 2Y from the centre and inner corners
    // at half of X and Y. The others use an axis-aligned rectangle with half-extents hX and hY.
    if (number == 151)
        points = {{hW - 2 * f.X, hH}, {hW - hX, hH - hY}, {hW, hH - 2 * f.Y}, {hW + hX, hH - hY},
                  {hW + 2 * f.X, hH}, {hW + hX, hH + hY}, {hW, hH + 2 * f.Y}, {hW - hX, hH + hY}};
    else
        points = {{hW - hX, hH - hY}, {hW + hX, hH - hY}, {hW + hX, hH + hY}, {hW - hX, hH + hY}};
    // Number 152 turns the rectangle about (X, Y) instead of the centre, so it orbits as it grows.
    if (number == 152) RotatePoints(points, f.X, f.Y, angle);
    else RotatePoints(points, hW, hH, angle);
    return CreatePolyRgn(f.W, f.H, points);
}

CoverageMask circleFragments(const Frame& f) {
    const int S = std::min(f.W, f.H) / 10 + 1;
    // A 2S cell's half-diagonal is about 1.41 S, so the circles leave gaps at the cell corners
    // until R passes that.
    const int R = mulDivProgress(3 * S, f.Progress, 200);
    CoverageMask mask(f.W, f.H);
    forEachCell(f.W, f.H, S, [&](int cx, int cy) { mask.fillEllipse(cx - R, cy - R, cx + R, cy + R); });
    return mask;
}

CoverageMask rhombusFragments(const Frame& f) {
    const int S = std::min(f.W, f.H) / 10 + 1;
    // A diamond covers its 2S square cell only once its half-diagonal D reaches 2S.
    const int D = mulDivProgress(S, f.Progress, 50);
    CoverageMask mask(f.W, f.H);
    forEachCell(f.W, f.H, S, [&](int cx, int cy) {
        mask.fillPolygon(Points{{cx - D, cy}, {cx, cy - D}, {cx + D, cy}, {cx, cy + D}});
    });
    return mask;
}

// A zigzag band opening across the middle: rows (162) or columns (163).
CoverageMask zigzag(const Frame& f, bool horizontal) {
    // T is the band half-thickness unit and step the tooth spacing. HC is the centre line the band
    // opens around.
    const int T = (horizontal ? f.H : f.W) / 10;
    const int step = (horizontal ? f.W : f.H) / 10;
    const int HC = (horizontal ? f.H : f.W) / 2;
    const int A = mulDivProgress(T, f.Progress, 100) + half(horizontal ? f.Y : f.X);
    // Even vertices sit at HC + T and odd ones at HC - T on both edges. The two edges coincide
    // when A = 0 and part by 2A as A grows.
    const int V0 = HC + T - A, V1 = HC - T - A, V2 = HC + T + A, V3 = HC - T + A;
    Points points;
    auto add = [&](int along, int across) {
        points.push_back(horizontal ? QPoint(along, across) : QPoint(across, along));
    };
    // Twelve points reach 11 steps, one step past the far side. The outline then returns along the
    // opposite edge so the polygon closes.
    for (int k = 0; k <= 11; ++k) add(k * step, k % 2 == 0 ? V0 : V1);
    for (int k = 11; k >= 0; --k) add(k * step, k % 2 == 0 ? V2 : V3);
    return CreatePolyRgn(f.W, f.H, points);
}

// Maps an effect number to its mask for this frame. Numbers not listed fall to the default.
CoverageMask buildRegion(int number, const Frame& f) {
    const int W = f.W, H = f.H, X = f.X, Y = f.Y;
    const int hW = half(W), hH = half(H);
    auto roundRect = [&](int l, int t, int r, int b, int cw, int ch) {
        return CoverageMask::roundedRect(W, H, l, t, r, b, cw, ch);
    };
    auto stripes = [&](int A, int B, int hKind, int vKind) {
        return CreateStripesRgn(A, B, W, H, hKind, vKind);
    };
    // The ragged and spot shapes take a fresh generator keyed on the frame, unlike randomSquares.
    auto ragged = [&](int A, int B, int hKind, int vKind) {
        EffectRandom random = frameRandom(f);
        return CreateRaggedRgn(random, A, B, W, H, hKind, vKind);
    };
    auto spots = [&](int hKind, int vKind) {
        EffectRandom random = frameRandom(f);
        return CreateSpotsRgn(random, X, Y, W, H, hKind, vKind);
    };
    auto polygons = [&](CombineMode mode, std::initializer_list<Points> shapes) {
        return chainPolygons(W, H, mode, shapes);
    };
    // Starts from the full frame and XORs each shape out. Pixels inside an odd number of shapes
    // become hidden and the rest stay visible.
    auto frameXor = [&](std::initializer_list<Points> shapes) {
        CoverageMask mask = CoverageMask::rect(W, H, 0, 0, W, H);
        for (const Points& shape : shapes) mask.fillPolygon(shape, CombineMode::Xor);
        return mask;
    };
    auto sweep = [&](long double direction) {
        const long double pi = std::numbers::pi_v<long double>;
        // The radius reaches the corners from the centre: with hW = 320 and hH = 240 it is 400.
        const int radius = int(std::ceil(std::hypot(static_cast<long double>(hW), hH)));
        // The sweep starts straight up (-π/2) and advances π per 50 of progress. Direction +1
        // turns clockwise on screen. The vertex count rises with progress, so the arc stays
        // smooth.
        return CreateSectorRgn(W, H, hW, hH, radius, -pi / 2,
                               direction * f.Progress * pi / 50 - pi / 2, int(std::ceil(f.Progress)));
    };
    // The shared apex for the four beams of 116 and 117.
    const QPoint C(hW, hH);

    switch (number) {
    // A rounded rectangle reaching far off the left edge with corner radii of 2W. Only its right
    // edge, a broad curve at 2X, falls inside the frame.
    case 58: return roundRect(-2 * W, 0, 2 * X, H + 1, 2 * W, 2 * W);
    case 59: return roundRect(W - 2 * X, 0, 3 * W, H + 1, 2 * W, 2 * W);
    case 60: return stripes(2 * X, 0, 1, 0);
    case 61: return stripes(2 * X, 0, 2, 0);
    case 62: return stripes(2 * X, 0, 4, 0);
    case 63: return stripes(2 * X, 0, 5, 0);
    case 64: return stripes(X, 0, 3, 0);
    case 65: return ragged(X, 0, 1, 0);
    case 66: return ragged(X, 0, 2, 0);
    case 67: return ragged(X, 0, 3, 0);
    case 68: return ragged(X, 0, 4, 0);
    case 69: return roundRect(0, -2 * H, W + 1, 2 * Y, 2 * H, 2 * H);
    case 70: return roundRect(0, H - 2 * Y, W + 1, 3 * H, 2 * H, 2 * H);
    case 71: return stripes(0, 2 * Y, 0, 1);
    case 72: return stripes(0, 2 * Y, 0, 2);
    case 73: return stripes(0, 2 * Y, 0, 4);
    case 74: return stripes(0, 2 * Y, 0, 5);
    case 75: return stripes(0, Y, 0, 3);
    case 76: return ragged(0, Y, 0, 1);
    case 77: return ragged(0, Y, 0, 2);
    case 78: return ragged(0, Y, 0, 3);
    case 79: return ragged(0, Y, 0, 4);
    case 80: return roundRect(-W, -H, (3 * X) / 2, (3 * Y) / 2, 2 * W, 2 * H);
    case 81: return roundRect(W - (3 * X) / 2, -H, 2 * W, (3 * Y) / 2, 2 * W, 2 * H);
    case 82: return roundRect(-W, H - (3 * Y) / 2, (3 * X) / 2, 2 * H, 2 * W, 2 * H);
    case 83: return roundRect(W - (3 * X) / 2, H - (3 * Y) / 2, 2 * W, 2 * H, 2 * W, 2 * H);
    // An ellipse-like rounded rectangle centred on the frame with half-sizes X and Y.
    case 84: return roundRect(hW - X, hH - Y, hW + X, hH + Y, (9 * X) / 5, (9 * Y) / 5);
    case 85: {
        // The inverse of 84: a shrinking rounded rectangle is XORed out of the full frame, so the
        // revealed area closes in from the edges.
        CoverageMask mask = CoverageMask::rect(W, H, 0, 0, W, H);
        mask.fillRoundedRect(X - hW, Y - hH, 3 * hW - X, 3 * hH - Y, (9 * W - 9 * X) / 5,
                             (9 * H - 9 * Y) / 5, CombineMode::Xor);
        return mask;
    }
    case 86: return stripes(2 * X, 2 * Y, 1, 1);
    case 87: return stripes(2 * X, 2 * Y, 1, 2);
    case 88: return stripes(2 * X, 2 * Y, 2, 1);
    case 89: return stripes(2 * X, 2 * Y, 2, 2);
    case 90: return stripes(2 * X, 2 * Y, 4, 4);
    case 91: return stripes(2 * X, 2 * Y, 4, 5);
    case 92: return stripes(2 * X, 2 * Y, 5, 4);
    case 93: return stripes(2 * X, 2 * Y, 5, 5);
    case 94: return stripes(X, Y, 1, 3);
    case 95: return stripes(X, Y, 2, 3);
    case 96: return stripes(X, Y, 3, 1);
    case 97: return stripes(X, Y, 3, 2);
    case 98: return stripes(X, Y, 3, 3);
    case 99: {
        // Keeps only the pixels where the two corner stripe sets overlap.
        CoverageMask mask = stripes(2 * X, 2 * Y, 1, 1);
        mask.combine(stripes(2 * X, 2 * Y, 2, 2), CombineMode::And);
        return mask;
    }
    case 100: return ragged(X, Y, 1, 1);
    case 101: return ragged(X, Y, 1, 2);
    case 102: return ragged(X, Y, 2, 1);
    case 103: return ragged(X, Y, 2, 2);
    case 104: return ragged(X, Y, 1, 3);
    case 105: return ragged(X, Y, 2, 3);
    case 106: return ragged(X, Y, 3, 1);
    case 107: return ragged(X, Y, 3, 2);
    case 108: return ragged(X, Y, 3, 3);
    case 109: return ragged(X, Y, 4, 4);
    // Right triangles in the corners whose legs grow to 2X and 2Y.
    case 110: return CreatePolyRgn(W, H, {{0, 0}, {2 * X, 0}, {0, 2 * Y}});
    case 111: return CreatePolyRgn(W, H, {{W, 0}, {W - 2 * X, 0}, {W, 2 * Y}});
    case 112: return CreatePolyRgn(W, H, {{0, H}, {2 * X, H}, {0, H - 2 * Y}});
    case 113: return CreatePolyRgn(W, H, {{W, H}, {W - 2 * X, H}, {W, H - 2 * Y}});
    case 114:
        return polygons(CombineMode::Or, {{{0, H}, {0, 0}, {X, H}}, {{W, H}, {W, 0}, {W - X, 0}}});
    case 115:
        return polygons(CombineMode::Or, {{{W, 0}, {0, 0}, {W, Y}}, {{W, H}, {0, H}, {0, H - Y}}});
    case 116:
        // Four thin triangles from the centre to each corner, widening along the edges.
        return polygons(CombineMode::Or, {{C, {0, 0}, {X, 0}}, {C, {0, H}, {0, H - Y}},
                                          {C, {W, H}, {W - X, H}}, {C, {W, 0}, {W, Y}}});
    case 117:
        return polygons(CombineMode::Or, {{C, {0, 0}, {0, Y}}, {C, {0, H}, {X, H}},
                                          {C, {W, H}, {W, H - Y}}, {C, {W, 0}, {W - X, 0}}});
    case 118: return triangleFragments(f);
    case 124: return spots(1, 0);
    case 125: return spots(2, 0);
    case 126: return spots(0, 1);
    case 127: return spots(0, 2);
    case 128: return randomSquares(f);
    case 137: return blinds(f, true);
    case 138: return blinds(f, false);
    case 139: case 140: case 141: case 142: return irregularBlinds(f, number);
    case 143: return rectangleFragments(f);
    case 144: return sweep(1);
    case 145: return sweep(-1);
    case 146: case 147: case 148: case 149: return barsAndSlats(f, number);
    case 150: case 151: case 152: return rotatingShape(f, number);
    case 153: return circleFragments(f);
    case 154: return CreatePolyRgn(W, H, {{0, hH - Y}, {2 * X, hH}, {0, hH + Y}});
    case 155: return CreatePolyRgn(W, H, {{W, hH - Y}, {W - 2 * X, hH}, {W, hH + Y}});
    case 156: return CreatePolyRgn(W, H, {{hW - X, 0}, {hW, 2 * Y}, {hW + X, 0}});
    case 157: return CreatePolyRgn(W, H, {{hW - X, H}, {hW, H - 2 * Y}, {hW + X, H}});
    case 158:
        return polygons(CombineMode::Or, {{{0, hH - Y}, {X, hH}, {0, hH + Y}},
                                          {{W, hH - Y}, {W - X, hH}, {W, hH + Y}}});
    case 159:
        return polygons(CombineMode::Or, {{{hW - X, 0}, {hW, 2 * Y}, {hW + X, 0}},
                                          {{hW - X, H}, {hW, H - 2 * Y}, {hW + X, H}}});
    case 160: {
        const int hX = half(X), hY = half(Y);
        return polygons(CombineMode::Or, {{{0, hH - hY}, {hX, hH}, {0, hH + hY}},
                                          {{W, hH - hY}, {W - hX, hH}, {W, hH + hY}},
                                          {{hW - hX, 0}, {hW, hY}, {hW + hX, 0}},
                                          {{hW - hX, H}, {hW, H - hY}, {hW + hX, H}}});
    }
    case 161: {
        // The triangle sizes shrink as X and Y grow, and frameXor reveals everything outside them.
        const int a = half(W - X), b = half(H - Y);
        return frameXor({{{0, hH - b}, {a, hH}, {0, hH + b}},
                         {{W, hH - b}, {W - a, hH}, {W, hH + b}},
                         {{hW - a, 0}, {hW, b}, {hW + a, 0}},
                         {{hW - a, H}, {hW, H - b}, {hW + a, H}}});
    }
    case 162: return zigzag(f, true);
    case 163: return zigzag(f, false);
    case 164: return rhombusFragments(f);
    case 165: return CreatePolyRgn(W, H, {{hW - X, hH}, {hW, hH - Y}, {hW + X, hH}, {hW, hH + Y}});
    case 166:
        // A diamond that shrinks toward the centre, cut out of the full frame.
        return frameXor({{{X - hW, hH}, {hW, Y - hH}, {3 * hW - X, hH}, {hW, 3 * hH - Y}}});
    case 167: {
        const int hX = half(X), hY = half(Y);
        // XOR of an outer and an inner diamond leaves a diamond ring between them.
        return polygons(CombineMode::Xor,
                        {{{-hX, hH}, {hW, -hY}, {2 * hW + hX, hH}, {hW, 2 * hH + hY}},
                         {{hX, hH}, {hW, hY}, {2 * hW - hX, hH}, {hW, 2 * hH - hY}}});
    }
    // Returns a default-constructed mask for numbers without a shape.
    default: return {};
    }
}

// One procedure per number: it builds that number's mask for the frame and copies the new image
// through it onto the display.
template <int Number>
void regionEffect(QImage& display, const QImage& image, int w, int h, int x, int y, double progress,
                  uint32_t seed) {
    copyMasked(display, image, buildRegion(Number, Frame{w, h, x, y, progress, seed}));
}

// Expands to an array of function pointers whose index equals the template number.
template <int... N>
constexpr std::array<TEffectProc, sizeof...(N)> regionProcs(std::integer_sequence<int, N...>) {
    return {&regionEffect<N>...};
}

// Procedures for every number up to the last region entry; only the region numbers are used.
constexpr auto kProcs = regionProcs(std::make_integer_sequence<int, 168>());

// Pairs an effect number with its display name, a UTF-16 string literal.
struct NamedEntry {
    int number;
    const char16_t* name;
};

// The numbers here must stay below the size of kProcs, because registration indexes it by number.
constexpr NamedEntry kRegionEntries[] = {
    {58, u"左侧曲线显现"},
    {59, u"右侧曲线显现"},
    {60, u"右侧条纹式显现"},
    {61, u"左侧条纹式显现"},
    {62, u"左侧条纹右侧显现"},
    {63, u"右侧条纹左侧显现"},
    {64, u"两侧条纹式显现"},
    {65, u"自右侧波纹"},
    {66, u"自左侧波纹"},
    {67, u"中间向左右波纹展开"},
    {68, u"左右向中间波纹显示"},
    {69, u"上端曲线显示"},
    {70, u"下端曲线显示"},
    {71, u"由下至上条纹式显现"},
    {72, u"由上至下条纹式显现"},
    {73, u"上端条纹下端显现"},
    {74, u"下端条纹上端显现"},
    {75, u"上下条纹式显现"},
    {76, u"由下至上波纹显示"},
    {77, u"由上至下波纹显示"},
    {78, u"中间向上下波纹展开"},
    {79, u"上下向中间波纹显示"},
    {80, u"左上角曲线显现"},
    {81, u"右上角曲线显现"},
    {82, u"左下角曲线显现"},
    {83, u"右下角曲线显现"},
    {84, u"向外椭圆式显示"},
    {85, u"向内椭圆形显示"},
    {86, u"纵横交错式从右下角显示"},
    {87, u"纵横交错式从右上角显示"},
    {88, u"纵横交错式从左下角显示"},
    {89, u"纵横交错式从左上角显示"},
    {90, u"纵横交错式从左上角推开对角显现"},
    {91, u"纵横交错式从左下角推开对角显现"},
    {92, u"纵横交错式从右上角推开对角显现  "},
    {93, u"纵横交错式从右下角推开对角显现"},
    {94, u"纵横交错式从上下右侧显示"},
    {95, u"纵横交错式从上下左侧显示"},
    {96, u"纵横交错式从左右下侧显示"},
    {97, u"纵横交错式从左右上侧显示"},
    {98, u"纵横交错式从左右下侧显示"},
    {99, u"纵横交错式左下和右上对角显示"},
    {100, u"下端和右侧水纹展开"},
    {101, u"上端和右侧水纹展开"},
    {102, u"下端和左侧水纹展开"},
    {103, u"上端和左侧水纹展开"},
    {104, u"右侧与中间向上下两端水纹展开"},
    {105, u"左侧与中间向上下两端水纹展开"},
    {106, u"下端与中间向左右水纹展开"},
    {107, u"上端与中间向左右水纹展开"},
    {108, u"中心向四周水纹展开"},
    {109, u"四周向中心水纹展开"},
    {110, u"左上角对角线式展现"},
    {111, u"右上角对角线式展现"},
    {112, u"左下角对角线式展现"},
    {113, u"右下角对角线式展现"},
    {114, u"左上与右下对角线逆时针扫视"},
    {115, u"左上与右下对角线顺时针扫视"},
    {116, u"顺时针回旋（4光束）"},
    {117, u"逆时针回旋（4光束）"},
    {118, u"三角碎片式"},
    {124, u"斑点式从右面显现"},
    {125, u"斑点式从左面显现"},
    {126, u"斑点式从下面显现"},
    {127, u"斑点式从上面显现"},
    {128, u"随机方格显现"},
    {137, u"垂直百叶窗 "},
    {138, u"平行百叶窗 "},
    {139, u"左侧不规则百叶窗"},
    {140, u"右侧不规则百叶窗"},
    {141, u"上端不规则百叶窗"},
    {142, u"下端不规则百叶窗"},
    {143, u"矩形碎片式"},
    {144, u"顺时针扫视"},
    {145, u"逆时针扫视"},
    {146, u"多个矩形从左侧显现到右侧消失"},
    {147, u"多个矩形从右侧显现到左侧消失"},
    {148, u"多个矩形从上端显现到下端消失"},
    {149, u"多个矩形从下端显现到上端消失"},
    {150, u"中心旋转矩形式"},
    {151, u"中心旋转星形式"},
    {152, u"螺旋矩形"},
    {153, u"圆形碎片式"},
    {154, u"从左V形展现"},
    {155, u"从右V形展现 "},
    {156, u"从上V形展现"},
    {157, u"从下V形展现 "},
    {158, u"水平蝴蝶结"},
    {159, u"垂直蝴蝶结 "},
    {160, u"对交线交叉接入"},
    {161, u"对角线交叉拉出"},
    {162, u"水平锯齿拉开 "},
    {163, u"垂直锯齿拉开"},
    {164, u"钻石碎片式 "},
    {165, u"从中心菱形式揭开"},
    {166, u"向中心菱形式显现"},
    {167, u"菱形盒子"},
};

}  // namespace

// Stores each region entry's name and procedure at its own number in the table. The other slots
// are left to the rest of the program.
void registerRegionEffects(EffectTable& table) {
    for (const NamedEntry& e : kRegionEntries)
        table[size_t(e.number)] = {QString::fromUtf16(e.name), kProcs[size_t(e.number)]};
}

}  // namespace album::effects
