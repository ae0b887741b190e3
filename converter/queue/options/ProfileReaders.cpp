#include "converter/queue/options/ProfileReaders.h"

#include "converter/queue/profiles/ProfileLine.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace converter {

int IntOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int GetVedioWidth(const QString& profileLine)
{
    const QString res = ParseProfileString(profileLine).V_Resolution;
    if (res.isEmpty())
        return 640;
    return IntOrZero(res.section(QLatin1Char('*'), 0, 0));
}

int GetVedioHeight(const QString& profileLine)
{
    const QString res = ParseProfileString(profileLine).V_Resolution;
    const qsizetype star = res.indexOf(QLatin1Char('*'));
    if (res.isEmpty() || star < 0)
        return 0;
    return IntOrZero(res.mid(star + 1));
}

QString GetVedioWidthHeight(const QString& profileLine)
{
    const QString res = ParseProfileString(profileLine).V_Resolution;
    if (res.isEmpty())
        return {};
    const qsizetype star = res.indexOf(QLatin1Char('*'));
    if (star < 0)
        return res + QLatin1Char(',');
    return res.left(star) + QLatin1Char(',') + res.mid(star + 1);
}

bool IsAudioOnlyProfile(const QString& profileLine)
{
    const TOutputProfileOptions o = ParseProfileString(profileLine);
    return o.V_BitRate == 0 && o.V_Encoder.isEmpty() && o.V_FrameRate.isEmpty() && o.V_Resolution.isEmpty();
}

QString GetAACEncoderName()
{
    return avcodec_find_encoder_by_name("libfaac") ? QStringLiteral("libfaac") : QStringLiteral("aac");
}

}  // namespace converter
