/*
 * Makes the option builders a probe calls to fill a task's input and output records. Each builder
 * is a lambda that copies what it needs when it is made. A later call therefore reads only that
 * copy and the task's settings. TaskProbeOptions reuses the task's own option setters, while
 * BasicProbeOptions writes a short set by hand.
 */
#include "converter/queue/sources/ProbeOptions.h"

#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <cmath>

namespace converter {

ProbeOptionsBuilder TaskProbeOptions(OutputOptionContext context)
{
    // The captured copy always has the overwrite confirmation cleared, whatever the caller passed.
    context.overwriteConfirmed = false;
    return [context](TOutFileSet& set, media::TInputOptions& in, media::TOutputOptions& out) {
        SetInputOptions(in, set);
        SetOutputOptions(out, set, context);
        return true;
    };
}

ProbeOptionsBuilder BasicProbeOptions(const QString& outputFolder)
{
    return [outputFolder](TOutFileSet& set, media::TInputOptions& in, media::TOutputOptions& out) {
        in.FileName = set.FileName;
        if (!set.IFP_ForceFormat.isEmpty())
            in.Options += " -f " + set.IFP_ForceFormat.toStdString();

        const TOutputProfileOptions& p = set.ProfileStr.options();
        const QString ext = QLatin1Char('.') + p.Formats.toLower();
        // Profile rates are multiplied by 1000, so 128 gives 128 000. A rate of zero or less
        // leaves the record's own value.
        if (p.V_BitRate > 0)
            out.mVideoBitrate = p.V_BitRate * 1000;
        if (p.A_BitRate > 0)
            out.mAudioBitrate = int(std::lround(p.A_BitRate * 1000));
        const bool audioOnlyProfile = IsAudioOnlyProfile(p);
        const bool audioOnlyFormat = ext == QLatin1String(".ra") || ext == QLatin1String(".aiff")
                                     || ext == QLatin1String(".m4a") || ext == QLatin1String(".wma")
                                     || ext == QLatin1String(".amr");
        // Video is dropped for an audio-only profile, an audio-only extension, or the "ogg" audio
        // encoder in any letter case.
        out.mDisableVideo = audioOnlyProfile || audioOnlyFormat
                            || p.A_Encoder.compare(QLatin1String("ogg"), Qt::CaseInsensitive) == 0;
        if (out.mDisableVideo)
            out.Options += " -vn";
        // Subtitle streams are always left out of the probe output.
        out.Options += " -sn";
        QString folder = outputFolder;
        // A folder "/out" gets its slash, giving "/out/~temp.mp4" for an mp4 profile.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        out.FileName = folder + QStringLiteral("~temp") + ext;
        return true;
    };
}

}  // namespace converter
