#include "converter/queue/profiles/ProfileComponents.h"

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
        const QString missing = ProfileMissingComponents(line);
        if (!missing.isEmpty())
            result.push_back({ProfileLineTitle(line), missing});
    }
    return result;
}

QString ScriptReaderMissingComponents()
{
    return media::describeComponents(media::missingComponents(avs::ScriptReaderComponents()));
}

}  // namespace converter
