/*
 * Checks whether a profile line can convert with the linked FFmpeg, with no source file and no
 * window involved. componentsOfProfile builds a task with a video and an audio stream, runs the
 * option builder on it, and reads the component names out of the resulting options and presets.
 * The profile checks below all start from that list. Missing components are given in two forms: as
 * component names for the log, and as text-table sentences for the user. The frame-size rule asks
 * libavcodec about the first video encoder that the profile names.
 */
#include "converter/queue/profiles/ProfileComponents.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "platform/avs/ReaderComponents.h"
#include "platform/media/EncoderOptions.h"
#include "platform/media/conversion/ComponentCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace converter {

namespace {

// The components the profile line's output options name.
media::MediaComponents componentsOfProfile(const QString& profileLine)
{
    // A stand-in source with picture and sound, so every stream the profile makes is named.
    TOutFileSet task;
    task.FileName = QStringLiteral("/nonexistent/source.mkv");
    task.IFP_VideoWidth = 640;
    task.IFP_VideoHeight = 480;
    task.IFP_VideoFrameRate = 25;
    task.IFP_InputChannels = 2;
    task.IFP_FirstVideoStreamIndex = 0;
    task.ProfileStr = ProfileLine(profileLine);
    OutputOptionContext context;
    context.outputFolder = QStringLiteral("/nonexistent/out/");
    media::TOutputOptions options;
    SetOutputOptions(options, task, context);
    // Options and presets are joined with a space, so component names in either part are found.
    return media::componentsOfOutputOptions(options.Options + ' ' + options.Presets);
}

}  // namespace

QString ProfileMissingComponents(const QString& profileLine)
{
    return media::describeComponents(media::missingComponents(componentsOfProfile(profileLine)));
}

QString ProfileMissingText(const QString& profileLine)
{
    return ComponentsText(media::missingComponents(componentsOfProfile(profileLine)));
}

QString ComponentsText(const media::MediaComponents& c)
{
    QString text;
    // Each non-empty kind becomes one table sentence with its names joined by commas. Each later
    // kind is chained onto the text so far through the MissingAnd entry, so missing encoders and
    // filters give MissingAnd(encoder part, filter part).
    const auto kind = [&](const char* key, const QStringList& names) {
        if (names.isEmpty())
            return;
        const QString part = uiTexts().format(QStringLiteral("Startup"), QLatin1String(key),
                                              {names.join(QStringLiteral(", "))});
        text = text.isEmpty() ? part : uiTexts().format(QStringLiteral("Startup"), QStringLiteral("MissingAnd"), {text, part});
    };
    // The order of these calls fixes the order of the kinds in the text. With nothing missing the
    // result is empty.
    kind("MissingEncoder", c.encoders);
    kind("MissingDecoder", c.decoders);
    kind("MissingMuxer", c.muxers);
    kind("MissingDemuxer", c.demuxers);
    kind("MissingFilter", c.filters);
    return text;
}

bool FrameSizeRule::takes(int width, int height) const
{
    // No video encoder was found for the profile, so any size passes.
    if (encoder.isEmpty())
        return true;
    // Parity is checked before the encoder is asked: 641x480 fails at once when evenWidth is set.
    if ((evenWidth && width % 2 != 0) || (evenHeight && height % 2 != 0))
        return false;
    return media::encoderTakesFrameSize(encoder, width, height);
}

FrameSizeRule ProfileFrameSizeRule(const QString& profileLine)
{
    FrameSizeRule rule;
    // Only the first name that resolves to a libavcodec video encoder sets the rule, because of
    // the break below. Audio encoders and names that do not open are skipped, and the rule stays
    // empty if no name is left.
    for (const QString& name : componentsOfProfile(profileLine).encoders) {
        const std::string opened = media::resolveEncoderName(name.toStdString());
        const AVCodec* codec = opened.empty() ? nullptr : avcodec_find_encoder_by_name(opened.c_str());
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
            continue;
        rule.encoder = name;
        // The first listed pixel format decides parity. Chroma stored at half width or half height
        // (log2 above 0) requires an even width or height.
        if (codec->pix_fmts && codec->pix_fmts[0] != AV_PIX_FMT_NONE)
            if (const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(codec->pix_fmts[0])) {
                rule.evenWidth = d->log2_chroma_w > 0;
                rule.evenHeight = d->log2_chroma_h > 0;
            }
        // The largest sides as the encoder check gives them, searched while the other side is
        // small (below libavcodec's bound on any picture, which would log each refusal).
        const auto largest = [&name](bool width) {
            // Binary search for the largest accepted side in 1..65536, with the other side fixed
            // at 16; it gives 0 if even side 1 is refused. The midpoint rounds up so that low =
            // middle always makes progress: the first test is 1 + 65536 / 2 = 32769.
            int low = 1, high = 1 << 16;
            const auto takes = [&](int v) {
                return media::encoderTakesFrameSize(name, width ? v : 16, width ? 16 : v);
            };
            if (!takes(low))
                return 0;
            while (low < high) {
                const int middle = low + (high - low + 1) / 2;
                if (takes(middle))
                    low = middle;
                else
                    high = middle - 1;
            }
            return low;
        };
        rule.largestWidth = largest(true);
        rule.largestHeight = largest(false);
        // libavcodec takes no picture with (w + 128) * (h + 128) >= INT_MAX / 8.
        int square = int(std::sqrt(double(std::numeric_limits<int>::max() / 8))) - 128;
        while (int64_t(square + 128) * (square + 128) >= std::numeric_limits<int>::max() / 8)
            --square;
        // The square's side is also capped by each side's own searched limit.
        rule.largestSquare = std::min({square, rule.largestWidth, rule.largestHeight});
        break;
    }
    return rule;
}

bool ProfileFrameSizeFits(const QString& profileLine)
{
    const TOutputProfileOptions p = ParseProfileString(profileLine);
    // A width or height of 0, when the profile keeps the input's size or the number did not parse,
    // skips the encoder check.
    return p.V_Width <= 0 || p.V_Height <= 0 || ProfileFrameSizeRule(profileLine).takes(p.V_Width, p.V_Height);
}

std::vector<UnavailableProfile> UnavailableProfiles(const QStringList& lines)
{
    std::vector<UnavailableProfile> result;
    for (const QString& line : lines) {
        // Each line runs the option builder once. The same missing set feeds both the log text and
        // the interface text.
        const media::MediaComponents missing = media::missingComponents(componentsOfProfile(line));
        if (!missing.empty())
            result.push_back({ProfileLineTitle(line), media::describeComponents(missing), ComponentsText(missing)});
    }
    return result;
}

QString ScriptReaderMissingComponents()
{
    // Checks the script reader's own component list rather than a profile's.
    return media::describeComponents(media::missingComponents(avs::ScriptReaderComponents()));
}

}  // namespace converter
