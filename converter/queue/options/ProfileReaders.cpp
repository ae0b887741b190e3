/*
 * Small readers of a parsed profile record: its frame size as numbers or as "W,H" text, whether it
 * has video at all, and whether its file type keeps only one sound track. HoldsOneSoundTrack
 * builds on IsAudioOnlyProfile, and GetAACEncoderName asks libavcodec which AAC encoder is
 * registered.
 */
#include "converter/queue/options/ProfileReaders.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace converter {

int IntOrZero(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12, while "12a" or an empty text gives 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool HoldsOneSoundTrack(const TOutputProfileOptions& profile)
{
    const QString ext = GetProfileExt(profile).toLower();
    // Sound files keep one track unless they are one of the four multi-track types: ".mp3" gives
    // true and ".ogg" gives false. Among video files only FLV and SWF give true.
    if (IsAudioOnlyProfile(profile))
        return ext != u".m4a" && ext != u".wma" && ext != u".mka" && ext != u".ogg";
    return ext == u".flv" || ext == u".swf";
}

int GetVedioWidth(const TOutputProfileOptions& profile)
{
    // An empty resolution means the input's size is kept, and the width then falls back to 640.
    // The height has no such fallback.
    return profile.V_Resolution.isEmpty() ? 640 : profile.V_Width;
}

int GetVedioHeight(const TOutputProfileOptions& profile)
{
    return profile.V_Height;
}

QString GetVedioWidthHeight(const TOutputProfileOptions& profile)
{
    const QString& res = profile.V_Resolution;
    if (res.isEmpty())
        return {};
    const qsizetype star = res.indexOf(QLatin1Char('*'));
    // A resolution without "*" still gets the comma: "720" becomes "720,".
    if (star < 0)
        return res + QLatin1Char(',');
    return res.left(star) + QLatin1Char(',') + res.mid(star + 1);
}

bool IsAudioOnlyProfile(const TOutputProfileOptions& o)
{
    // All four video settings must be unset, so one frame rate alone makes the profile a video
    // profile.
    return o.V_BitRate == 0 && o.V_Encoder.isEmpty() && o.V_FrameRate.isEmpty() && o.V_Resolution.isEmpty();
}

QString GetAACEncoderName()
{
    return avcodec_find_encoder_by_name("libfaac") ? QStringLiteral("libfaac") : QStringLiteral("aac");
}

}  // namespace converter
