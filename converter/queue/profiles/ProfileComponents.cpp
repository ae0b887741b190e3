#include "converter/queue/profiles/ProfileComponents.h"

#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "platform/avs/ReaderComponents.h"
#include "platform/media/ComponentCheck.h"

namespace converter {

QString ProfileMissingComponents(const QString& profileLine)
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
    const auto needed = media::componentsOfOutputOptions(options.Options + ' ' + options.Presets);
    return media::describeComponents(media::missingComponents(needed));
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
