/*
 * Builds the text pieces that every input script shares: the test for text between quotes, the
 * number and trim-range formats, the down-mix functions, the YV12 size guard and the closing
 * try/catch lines. None of these touch files; callers join the pieces into their scripts.
 */
#include "converter/queue/scripts/ScriptText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace converter {

bool IsScriptSafeText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Control characters, DEL, the quote and the Unicode line breaks NEL, LS and PS could end
        // a string or a line, so any one of them refuses the whole text.
        if (u < 0x20 || u == 0x7F || u == u'"' || u == 0x85 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

bool IsPlainDecimal(const QString& text)
{
    // The pattern is static, so it is compiled once; it needs a digit on both sides of the point,
    // so ".5", "2." and "-1" fail.
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return re.match(text).hasMatch();
}

QString ScriptNumber3(double value)
{
    return QString::asprintf("%.3f", value);
}

QStringList DownMixFunction(int channels, const QString& suffix, bool forJoin)
{
    const QString head = QStringLiteral("function MiltChannels%1(clip A)").arg(suffix);
    // The weights of each side add up to 1, so a full-scale source never clips.
    const QString tail = QStringLiteral("return mergechannels(L,R)}");
    switch (channels) {
    case 1:
        // Outside a join, a mono source keeps its one channel, so no function is written.
        if (!forJoin)
            return {};
        // Mono has one channel: it goes to both sides as it is.
        return {head, QStringLiteral("{l = GetChannel(A, 1)"), QStringLiteral("r = GetChannel(A, 1)"), tail};
    case 3:
        return {head,
                QStringLiteral("{fl = GetChannel(A, 1)"),
                QStringLiteral("fr = GetChannel(A, 2)"),
                QStringLiteral("fc = GetChannel(A, 3)"),
                QStringLiteral("l = MixAudio(fl, fc, 0.5858, 0.4142)"),
                QStringLiteral("r = MixAudio(fr, fc, 0.5858, 0.4142)"),
                tail};
    case 4:
        return {head,
                QStringLiteral("{fl = GetChannel(A, 1)"),
                QStringLiteral("fr = GetChannel(A, 2)"),
                QStringLiteral("sl = GetChannel(A, 3)"),
                QStringLiteral("sr = GetChannel(A, 4)"),
                QStringLiteral("L = MixAudio(fl, sl, 0.5, 0.5)"),
                QStringLiteral("R = MixAudio(fr, sr, 0.5, 0.5)"),
                tail};
    case 5:
        return {head,
                QStringLiteral("{FL=GetChannel(A, 1)"),
                QStringLiteral("FR=GetChannel(A, 2)"),
                QStringLiteral("FC=GetChannel(A, 3)"),
                QStringLiteral("SL=GetChannel(A, 4)"),
                QStringLiteral("SR=GetChannel(A, 5)"),
                QStringLiteral("fl_sl = MixAudio(fl, sl, 0.3694, 0.3694)"),
                QStringLiteral("fr_sr = MixAudio(fr, sr, 0.3694, 0.3694)"),
                QStringLiteral("L = MixAudio(fl_sl, fc, 1.0, 0.2612)"),
                QStringLiteral("R = MixAudio(fr_sr, fc, 1.0, 0.2612)"),
                tail};
    case 6:
        return {head,
                QStringLiteral("{FL=GetChannel(A, 1)"),
                QStringLiteral("FR=GetChannel(A, 2)"),
                QStringLiteral("C=GetChannel(A, 3)"),
                QStringLiteral("LFE = GetChannel(A, 4)"),
                QStringLiteral("SL = GetChannel(A, 5)"),
                QStringLiteral("SR = GetChannel(A, 6)"),
                QStringLiteral("l_sl = MixAudio(FL, SL, 0.2929, 0.2929)"),
                QStringLiteral("c_lfe = MixAudio(LFE, C, 0.2071, 0.2071)"),
                QStringLiteral("r_sr = MixAudio(FR, SR, 0.2929, 0.2929)"),
                QStringLiteral("l = MixAudio(l_sl, c_lfe, 1.0, 1.0)"),
                QStringLiteral("r = MixAudio(r_sr, c_lfe, 1.0, 1.0)"),
                tail};
    default:
        break;
    }
    // Counts 0 and 2, and 7 or more without forJoin, fall through to an empty list.
    if (channels <= kMaxNamedLayoutChannels || !forJoin)
        return {};
    // Any larger layout: the first channel on the left, the second on the right, every other
    // channel half on each side; each side's weights add up to 1.
    QStringList f{head, QStringLiteral("{FL=GetChannel(A, 1)"), QStringLiteral("FR=GetChannel(A, 2)"),
                  QStringLiteral("O=GetChannel(A, 3)")};
    // O becomes the plain mean of channels 3 to k: each step keeps (k-3)/(k-2) of the old mean and
    // adds 1/(k-2) of channel k; at k = 4 both weights are 0.5.
    for (int k = 4; k <= channels; ++k)
        f << QStringLiteral("O = MixAudio(O, GetChannel(A, %1), %2, %3)")
                 .arg(k)
                 .arg(QString::asprintf("%.6f", double(k - 3) / (k - 2)))
                 .arg(QString::asprintf("%.6f", 1.0 / (k - 2)));
    // With 8 channels, others = 3, so wf = 0.25 and wo = 0.75; each of the six averaged channels
    // gets 0.125, half the front channel's weight, and each side sums to 1.
    const double others = 0.5 * (channels - 2);
    const QString wf = QString::asprintf("%.6f", 1.0 / (1.0 + others));
    const QString wo = QString::asprintf("%.6f", others / (1.0 + others));
    f << QStringLiteral("L = MixAudio(FL, O, %1, %2)").arg(wf, wo);
    f << QStringLiteral("R = MixAudio(FR, O, %1, %2)").arg(wf, wo);
    f << tail;
    return f;
}

QString Yv12Guard(const QString& c)
{
    // The crop keeps the height and drops Width%4 columns on the right (722 becomes 720). replace
    // is a plain text substitution, so the "%4" moduli stay as written.
    return QStringLiteral("(IsYV12(%1)&&(((Width(%1)%4)!=0)||((Height(%1)%4)!=0)))?%1.crop(0,0,Width(%1)-(Width(%1)%4),Height(%1)):%1")
        .replace(QStringLiteral("%1"), c);
}

QStringList ClosingLines(const QString& catchMessage)
{
    // The catch branch paints the message in red on a black clip, so a failing script still yields
    // a picture.
    return {QStringLiteral("clip =") + Yv12Guard(QStringLiteral("clip")), QStringLiteral("return clip"),
            QStringLiteral("}Catch(err_msg){Blackness.Subtitle(\"") + catchMessage +
                QStringLiteral("\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}")};
}

long long RoundEven(double value)
{
    // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

QString TrimRange(long long first, long long end)
{
    // First 50 and end 100 give "50,-50"; an end at or before first still gives a count of 1, as
    // "50,-1".
    return QStringLiteral("%1,%2").arg(first).arg(-std::max(1LL, end - first));
}

}  // namespace converter
