/*
 * Holds pure planning rules for a making run: the album and music lengths under a length policy,
 * the frame size and drawing size, frame-rate parsing through libavutil, a pause-aware clock and
 * progress text. Each rule takes its inputs and returns a plan struct, and nothing is shared
 * between calls. Only RunClock keeps state, which its four methods update in start, pause, resume
 * order.
 */
#include "album/making/MakingPlan.h"

#include "album/render/texts/AlbumTexts.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace album::making {

namespace {

// Rounds toward zero to an even number: 7 gives 6, and -3 gives -2.
int even(int v) { return 2 * (v / 2); }

// For example, whole 10 and part 3 give 4. A part of zero or less gives 1.
int64_t timesToExceed(int64_t whole, int64_t part)
{
    // The smallest count c > 1 with part x c > whole.
    return part > 0 ? whole / part + 1 : 1;
}

}  // namespace

// Keeps the transition time and shares what is left of the music among the pictures. In seconds,
// 60 of music, 10 pictures and a 2-second transition give 4 seconds a picture and 60 in all. When
// shortening, 15 of music gives -5 left over, so the transition halves to 1, giving 0.5 a picture.
DurationChange AutoChangeVideoDuration(bool lengthen, int picCount, int64_t audioDuration, double pictureDelayTime,
                                       double transitionDelayTime)
{
    DurationChange r;
    r.pictureDelayTime = pictureDelayTime;
    r.transitionDelayTime = transitionDelayTime;
    // On failure, the result keeps the given delays and this length; a negative count counts as
    // none.
    r.videoDuration = int64_t((pictureDelayTime + transitionDelayTime) * std::max(0, picCount));
    if (picCount <= 0) {
        r.fits = false;
        return r;
    }
    const double n = picCount;
    double D = transitionDelayTime;
    double b = double(audioDuration) - n * D;
    if (b <= 0 && !lengthen) {
        D /= 2;
        b = double(audioDuration) - n * D;
    }
    if (b <= 0) {
        r.fits = false;
        return r;
    }
    r.transitionDelayTime = D;
    r.pictureDelayTime = b / n;
    r.videoDuration = int64_t(std::trunc((r.pictureDelayTime + D) * n));
    return r;
}

LengthPlan planLength(const LengthInputs& in)
{
    LengthPlan p;
    p.videoDuration = in.videoDuration;
    p.pictureDelayTime = in.pictureDelayTime;
    p.transitionDelayTime = in.transitionDelayTime;
    // A cancelled run fails without a problem text.
    if (in.outputMode == ModeCancelled) {
        p.ok = false;
        return p;
    }
    const int64_t V = in.videoDuration, A = in.audioDuration;
    if (A <= 0) {
        // No music, or none of known length: the album runs its pictures' time.
        p.timeLength = p.outputDuration = V;
        return p;
    }
    // On failure, the problem is set and timeLength and outputDuration stay 0.
    auto fit = [&](bool lengthen) {
        DurationChange c = AutoChangeVideoDuration(lengthen, in.picCount, A, in.pictureDelayTime, in.transitionDelayTime);
        if (!c.fits) {
            p.ok = false;
            p.problem = albumTexts().format(QStringLiteral("Making"), QStringLiteral("CannotFit"),
                                            {int64_t(in.picCount)});
            return;
        }
        p.videoDuration = c.videoDuration;
        p.pictureDelayTime = c.pictureDelayTime;
        p.transitionDelayTime = c.transitionDelayTime;
        p.delaysChanged = true;
        p.timeLength = p.outputDuration = c.videoDuration;
    };
    switch (in.outputMode) {
    case ModeEndWithPictures:
        p.timeLength = p.outputDuration = V;
        break;
    case ModeRepeatPictures:
        // For example, 40 seconds of pictures under 100 of music play 3 times. The count is capped
        // at INT32_MAX.
        if (V < A)
            p.vrTimes = int(std::min<int64_t>(timesToExceed(A, V), INT32_MAX));
        p.timeLength = p.outputDuration = A;
        break;
    case ModeLengthenPictures:
        fit(true);
        break;
    case ModeLoopMusic:
        p.loopMusic = true;
        if (A < V)
            p.arTimes = int(std::min<int64_t>(timesToExceed(V, A), INT32_MAX));
        p.timeLength = p.outputDuration = V;
        break;
    case ModeEndWithMusic:
        p.timeLength = p.outputDuration = A;
        break;
    case ModeShortenPictures:
        fit(false);
        break;
    case ModeLeaveAsIs:
        // The video runs the pictures' time, and the music part ends where the music does.
        p.outputDuration = A;
        p.timeLength = V;
        break;
    // Here, ModeNoChoice and any unknown mode are handled alike.
    default:
        // No choice ticked: pictures and music as they are, the music cut where the pictures end.
        p.timeLength = V;
        p.outputDuration = std::min(A, V);
        break;
    }
    return p;
}

FrameSizePlan planFrameSize(const FrameSizeInputs& in)
{
    FrameSizePlan p;
    if (in.checkedPictures <= 0) {
        p.ok = false;
        p.problem = albumText(QStringLiteral("Dialog"), QStringLiteral("AddImage"));
        return p;
    }
    // Without a "*", the size comes from the reference picture. For a 4000x3000 picture on a
    // 1920x1080 screen, this gives 1440x1080. A picture no wider than tall is laid turned, with
    // its width and height swapped. An invalid reference leaves 0x0.
    const int IW = in.reference.width(), IH = in.reference.height();
    const int sh = even(in.screen.height());
    const int star = in.frameSize.indexOf(QLatin1Char('*'));
    int w = 0, h = 0;
    if (star < 0) {
        if (IW > 0 && IH > 0) {
            if (IW > IH) {
                if (in.screen.width() < IW && sh > 0) {
                    w = even(int(std::trunc(double(sh) * IW / IH)));
                    h = sh;
                } else {
                    w = even(IW);
                    h = even(IH);
                }
            } else if (in.screen.width() < IH && sh > 0) {
                w = even(int(std::trunc(double(sh) * IH / IW)));
                h = sh;
            } else {
                w = even(IH);
                h = even(IW);
            }
        }
    } else {
        bool okW = false, okH = false;
        const int PW = in.frameSize.left(star).trimmed().toInt(&okW);
        // At most four characters after the "*" are read. A part that fails to parse defaults to
        // 1280 or 960.
        const int PH = in.frameSize.mid(star + 1, 4).trimmed().toInt(&okH);
        if (!okW || !okH) {
            w = okW ? PW : 1280;
            h = okH ? PH : 960;
        } else if (in.fixedSize) {
            w = PW;
            h = PH;
        } else if ((PW > IW || PH > IH) && IW > IH) {
            w = even(IW);
            h = even(IH);
            p.fitMode = 1;
        } else if ((PH > IW || PW > IH) && IW < IH) {
            w = even(IH);
            h = even(IW);
            p.fitMode = 2;
        } else {
            w = PW;
            h = PH;
        }
    }
    p.width = w;
    p.height = h;
    p.text = QStringLiteral("%1*%2").arg(w).arg(h);
    // The size and text are still filled in when it is refused.
    if (w < 2 || h < 2) {
        p.ok = false;
        p.problem = albumTexts().format(QStringLiteral("Making"), QStringLiteral("FrameTooSmall"),
                                        {int64_t(w), int64_t(h)});
    }
    return p;
}

QSize devicePixels(QSize logical, double devicePixelRatio)
{
    // A ratio that is zero, negative or not finite counts as 1. At 1.25, a width of 1366 rounds to
    // 1708.
    const double r = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    return QSize(int(std::lround(logical.width() * r)), int(std::lround(logical.height() * r)));
}

QSize drawingSize(QSize output, const QString& displayAspect)
{
    const QStringList parts = displayAspect.split(QLatin1Char(':'));
    bool okN = false, okD = false;
    const int num = parts.size() == 2 ? parts[0].trimmed().toInt(&okN) : 0;
    const int den = parts.size() == 2 ? parts[1].trimmed().toInt(&okD) : 0;
    // A malformed aspect or a height below 2 leaves the output size unchanged.
    if (!okN || !okD || num <= 0 || den <= 0 || output.height() < 2)
        return output;
    // "16:9" at 480 high gives 853.3, rounded to 853, then made even as 852; the width is never
    // below 2.
    return QSize(std::max(2, even(int(std::lround(double(output.height()) * num / den)))), output.height());
}

QString FrameRateFraction::text() const
{
    return QStringLiteral("%1/%2").arg(num).arg(den);
}

FrameRateFraction frameRateFraction(const QString& rate, int fallback)
{
    // The fallback is at least 1 whole frame a second.
    const FrameRateFraction whole{std::max(1, fallback), 1};
    const QByteArray text = rate.trimmed().toLatin1();
    AVRational r{0, 1};
    if (text.isEmpty() || av_parse_video_rate(&r, text.constData()) < 0 || r.num <= 0 || r.den <= 0)
        return whole;
    return {r.num, r.den};
}

void RunClock::start(int64_t nowMs)
{
    startedMs = nowMs;
    pausedAtMs = -1;
    pausedMs = 0;
}

void RunClock::pause(int64_t nowMs)
{
    // Pausing before start, or while already paused, is ignored.
    if (startedMs >= 0 && pausedAtMs < 0)
        pausedAtMs = nowMs;
}

void RunClock::resume(int64_t nowMs)
{
    if (pausedAtMs < 0)
        return;
    // A clock that went backwards adds no pause time.
    pausedMs += std::max<int64_t>(0, nowMs - pausedAtMs);
    pausedAtMs = -1;
}

int64_t RunClock::elapsedMs(int64_t nowMs) const
{
    if (startedMs < 0)
        return 0;
    // While paused, the time stays frozen at the pause. For example, start at 0, pause at 1000,
    // resume at 3000, and at 5000 the elapsed time is 3000.
    const int64_t until = pausedAtMs >= 0 ? pausedAtMs : nowMs;
    return std::max<int64_t>(0, until - startedMs - pausedMs);
}

QString FormatProgressTime(int64_t s)
{
    s = std::max<int64_t>(0, s);
    auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return two(s / 60) + QLatin1Char(':') + two(s % 60);
    return QString::number(s / 3600) + QLatin1Char(':') + two(s / 60 % 60) + QLatin1Char(':') + two(s % 60);
}

QString FormatProgressPair(int64_t total, int64_t current, int64_t elapsedMs)
{
    int64_t remainingMs = 0;
    // For example, a quarter done after 30 s leaves 90000 ms, which reads "00:30 / 01:30". The
    // remaining milliseconds are rounded up to whole seconds, while the elapsed time is truncated.
    if (current > 0 && total > current)
        remainingMs = int64_t(std::ceil(double(total - current) / double(current) * double(elapsedMs)));
    return FormatProgressTime(elapsedMs / 1000) + QStringLiteral(" / ") + FormatProgressTime((remainingMs + 999) / 1000);
}

}  // namespace album::making
