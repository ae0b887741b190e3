#include "converter/queue/profiles/ProfileComponents.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "platform/avs/ReaderComponents.h"
#include "platform/media/ComponentCheck.h"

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
    const auto kind = [&](const char* key, const QStringList& names) {
        if (names.isEmpty())
            return;
        const QString part = uiTexts().format(QStringLiteral("Startup"), QLatin1String(key),
                                              {names.join(QStringLiteral(", "))});
        text = text.isEmpty() ? part : uiTexts().format(QStringLiteral("Startup"), QStringLiteral("MissingAnd"), {text, part});
    };
    kind("MissingEncoder", c.encoders);
    kind("MissingDecoder", c.decoders);
    kind("MissingMuxer", c.muxers);
    kind("MissingDemuxer", c.demuxers);
    kind("MissingFilter", c.filters);
    return text;
}

bool ProfileFrameSizeFits(const QString& profileLine)
{
    const TOutputProfileOptions p = ParseProfileString(profileLine);
    if (p.V_Width <= 0 || p.V_Height <= 0)
        return true;
    for (const QString& encoder : componentsOfProfile(profileLine).encoders)
        if (!media::encoderTakesFrameSize(encoder, p.V_Width, p.V_Height))
            return false;
    return true;
}

std::vector<UnavailableProfile> UnavailableProfiles(const QStringList& lines)
{
    std::vector<UnavailableProfile> result;
    for (const QString& line : lines) {
        const media::MediaComponents missing = media::missingComponents(componentsOfProfile(line));
        if (!missing.empty())
            result.push_back({ProfileLineTitle(line), media::describeComponents(missing), ComponentsText(missing)});
    }
    return result;
}

QString ScriptReaderMissingComponents()
{
    return media::describeComponents(media::missingComponents(avs::ScriptReaderComponents()));
}

}  // namespace converter
