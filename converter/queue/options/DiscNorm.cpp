/*
 * Picks a disc's TV norm and, from that norm, the target, frame size and frame rate that PlanDisc
 * returns; SourceNorm reads the norm from a frame rate.
 */
#include "converter/queue/options/DiscNorm.h"

#include <cmath>

namespace converter {

TvNorm SourceNorm(bool hasPicture, double frameRate)
{
    if (!hasPicture || !(frameRate > 0))
        return TvNorm::Pal;
    // Each base is tried as itself and as its /1001 rate, within 0.5% of that rate. For example,
    // 29.97 lies within 0.15 of 30000/1001, while 25 is 1 away from 24 and so stays PAL.
    for (double base : {24.0, 30.0, 60.0})
        for (double rate : {base, base * 1000 / 1001})
            if (std::fabs(frameRate - rate) <= rate * 0.005)
                return TvNorm::Ntsc;
    return TvNorm::Pal;
}

DiscPlan PlanDisc(const QString& kind, int normChoice, bool hasPicture, double frameRate,
                  const QString& profileSize)
{
    DiscPlan plan;
    const bool follows = kind != QLatin1String("svcd");
    if (normChoice == 2)
        plan.norm = TvNorm::Ntsc;
    else if (normChoice == 0 && follows)
        plan.norm = SourceNorm(hasPicture, frameRate);
    const bool pal = plan.norm == TvNorm::Pal;
    plan.target = (pal ? QStringLiteral("pal-") : QStringLiteral("ntsc-")) + kind;
    if (!follows)
        return plan;

    plan.frameRate = pal ? QStringLiteral("25") : QStringLiteral("30000/1001");
    const qsizetype star = profileSize.indexOf(QLatin1Char('*'));
    const int width = star < 0 ? 0 : profileSize.left(star).toInt();
    const int height = star < 0 ? 0 : profileSize.mid(star + 1).toInt();
    int w = 352;
    bool halfHeight = true;
    if (kind == QLatin1String("dvd")) {
        // A DVD keeps a profile width of 704 or 352 and uses 720 otherwise. Only a width of 352
        // with a half height keeps that height, so under NTSC "352*288" becomes "352*240" and
        // "704*576" becomes "704*480".
        w = width == 704 || width == 352 ? width : 720;
        halfHeight = w == 352 && (height == 288 || height == 240);
    }
    const int h = halfHeight ? (pal ? 288 : 240) : (pal ? 576 : 480);
    plan.size = QStringLiteral("%1*%2").arg(w).arg(h);
    return plan;
}

}  // namespace converter
