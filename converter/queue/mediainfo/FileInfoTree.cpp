/*
 * Builds the file-information tree a task shows: a "General" node and one node per video and audio
 * stream, each a list of "label value" lines. The labels come from the UI text table's "FileInfo"
 * and "Settings" sections. BuildFileInfos queries a media facts library by field name, and also
 * opens the file with the decoder to take a held length and any missing frame rate from it.
 * BuildDecoderInfos uses only the decoder's stream facts together with the task record. CodecText
 * turns the media facts' codec fields into one label for both stream kinds.
 */
#include "converter/queue/mediainfo/FileInfoTree.h"

#include "common/AspectRatio.h"
#include "common/TimeText.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/sources/InputFacts.h"
#include "platform/media/input/Decoder.h"
#include "platform/media/input/MediaFacts.h"

#include <QFileInfo>

#include <optional>

namespace converter {

namespace {

using Kind = media::MediaFacts::Stream;

QString fileInfo(const char* key)
{
    return uiText(QStringLiteral("FileInfo"), QString::fromLatin1(key));
}

QString settings(const char* key)
{
    return uiText(QStringLiteral("Settings"), QString::fromLatin1(key));
}

QString line(const QString& label, const QString& value)
{
    return label + QLatin1Char(' ') + value;
}

// Empty or non-numeric text gives false; " 12 " gives true after trimming.
bool isWholeNumber(const QString& s)
{
    bool ok = false;
    s.trimmed().toLongLong(&ok);
    return ok;
}

// "Video", or "Video 2" when there are several.
QString streamTitle(const QString& label, int i, int count)
{
    // Example: i = 1 of 2 gives "Video 2"; a single stream keeps the bare label.
    return count > 1 ? label + QLatin1Char(' ') + QString::number(i + 1) : label;
}

// The size replaced by the first stream's original size when that is a number other than -1.
QString sizeValue(const media::MediaFacts& mi, int stream, const char* field, const char* original)
{
    // Always reads stream 0's original size first, then falls back to the requested stream's own
    // field.
    const auto o = mi.getInt64(Kind::Video, 0, QString::fromLatin1(original));
    if (o && *o != -1)
        return QString::number(*o);
    return mi.get(Kind::Video, stream, QString::fromLatin1(field));
}

CodecFields codecFields(const media::MediaFacts& mi, Kind kind, int stream)
{
    // The six fields, in CodecFields order.
    auto get = [&](const char* f) { return mi.get(kind, stream, QString::fromLatin1(f)); };
    return {get("CodecID"), get("CodecID/Info"), get("Format"), get("Format/Info"),
            get("Format_Version"), get("Format_Profile")};
}

// The codec as the decoder names it: "h264(High)" written "h264 (High) ".
QString decoderCodec(const media::StreamInfo& s)
{
    QString c = s.codecDescription;
    // Only the first '(' gets a space before it; the trailing space is part of the shown text.
    const qsizetype paren = c.indexOf(QLatin1Char('('));
    if (paren >= 0)
        c.replace(paren, 1, QStringLiteral(" ("));
    return c + QLatin1Char(' ');
}

QString kbps(int64_t bitsPerSecond)
{
    // Integer division drops the remainder: 128,500 gives "128".
    return QString::number(bitsPerSecond / 1000) + QStringLiteral(" kpbs");
}

}  // namespace

QString CodecText(const CodecFields& in, bool video)
{
    // Codec ids and formats that are whole numbers are treated as unknown. Example: id "avc1" with
    // no id info and format "AVC" gives "avc1 ( AVC )". An id of "2" is dropped and the format is
    // used instead.
    const QString id = isWholeNumber(in.codecId) ? QString() : in.codecId;
    const QString format = isWholeNumber(in.format) ? QString() : in.format;
    const QString& idInfo = in.codecIdInfo;
    const QString& formatInfo = in.formatInfo;

    QString text;
    if (!id.isEmpty() && !idInfo.isEmpty())
        text = id + QStringLiteral(" ( ") + idInfo + QStringLiteral(" )");
    else
        text = !id.isEmpty() ? id : idInfo;
    if (!text.isEmpty()) {
        // One codec-id value alone says little: the format follows it.
        if (id.isEmpty() || idInfo.isEmpty()) {
            if (!format.isEmpty())
                text += QStringLiteral(" ( ") + format + QStringLiteral(" )");
            else if (!formatInfo.isEmpty())
                text += QStringLiteral(" ( ") + formatInfo + QStringLiteral(" )");
        }
    } else if (!format.isEmpty() && !formatInfo.isEmpty()) {
        text = format + QStringLiteral(" ( ") + formatInfo + QStringLiteral(" )");
    } else {
        text = !format.isEmpty() ? format : formatInfo;
    }

    // These tests read the unfiltered format and replace the whole text: MPEG Video with "Version
    // 2" becomes "MPEG-2 Video" whatever the ids said.
    if (video && in.format == QLatin1String("MPEG Video")) {
        if (in.formatVersion == QLatin1String("Version 2"))
            text = QStringLiteral("MPEG-2 Video");
        else if (in.formatVersion == QLatin1String("Version 1"))
            text = QStringLiteral("MPEG-1 Video");
    } else if (!video && in.format == QLatin1String("MPEG Audio")) {
        if (in.formatProfile == QLatin1String("Layer 3"))
            text = QStringLiteral("MP3");
        else if (in.formatProfile == QLatin1String("Layer 2"))
            text = QStringLiteral("MP2");
    }
    return text;
}

FileInfoTree BuildFileInfos(const QString& fileName)
{
    FileInfoTree tree;
    if (!QFileInfo(fileName).isFile())
        return tree;
    // The option is set on the library before each open, as a static setting rather than on the
    // object.
    media::MediaFacts::option(QStringLiteral("Complete"), QStringLiteral("1"));
    media::MediaFacts mi;
    // A missing or unreadable file gives an empty tree, never a partial one.
    if (!mi.open(fileName))
        return tree;
    const int videoCount = int(mi.getInt64(Kind::General, 0, QStringLiteral("VideoCount")).value_or(0));
    const int audioCount = int(mi.getInt64(Kind::General, 0, QStringLiteral("AudioCount")).value_or(0));
    auto general = [&](const char* f) { return mi.get(Kind::General, 0, QString::fromLatin1(f)); };
    // The decoder's facts: its length where the file holds other than it states (the media
    // facts read the statement), and a rate the media facts lack.
    media::Decoder decoder;
    // When the decoder cannot load the file, an empty stream set is passed on instead.
    const media::FileStreamInfo streams = decoder.loadFile(fileName) ? decoder.fileStreamInfo() : media::FileStreamInfo{};
    auto duration = [&](const QString& stated) {
        // The decoder's held length wins when it is known; otherwise the media facts' stated text
        // is shown.
        const int64_t held = media::heldLength(streams, media::kNoTime);
        return held != media::kNoTime ? common::FormatMicroseconds(held) : stated;
    };

    FileInfoNode g{fileInfo("General"), {}};
    g.lines << line(fileInfo("FileName"), fileName);
    // Any video stream makes the file a video; otherwise any audio makes it an audio file. With
    // neither, it is shown as an image and gets no duration or bit rate line.
    const QString type = videoCount > 0 ? fileInfo("Video") : audioCount > 0 ? fileInfo("Audio") : fileInfo("Image");
    g.lines << line(fileInfo("Type"), type);
    g.lines << line(fileInfo("FileSize"), general("FileSize/String4"));
    const bool media = videoCount > 0 || audioCount > 0;
    if (media)
        g.lines << line(fileInfo("Duration"), duration(general("PlayTime/String3")));
    QString format = general("Format");
    // The profile is preferred over the format info; only one of them is appended.
    if (!general("Format_Profile").isEmpty())
        format += QStringLiteral(" ( ") + general("Format_Profile") + QStringLiteral(" )");
    else if (!general("Format/Info").isEmpty())
        format += QStringLiteral(" ( ") + general("Format/Info") + QStringLiteral(" )");
    g.lines << line(fileInfo("Format"), format);
    if (media)
        g.lines << line(settings("BitRate"), general("OverallBitRate/String"));
    tree << g;

    for (int i = 0; i < videoCount; ++i) {
        auto v = [&](const char* f) { return mi.get(Kind::Video, i, QString::fromLatin1(f)); };
        QString rate = v("FrameRate");
        // The decoder's rate is used only when the media facts give none, written with three
        // decimals: 29.97 becomes "29.970".
        if (rate.isEmpty()) {
            // H.264 in an MPEG transport stream: its stream says what the media facts do not.
            if (const auto fps = StreamFrameRate(streams, i))
                rate = QString::asprintf("%.3f", *fps);
        }
        FileInfoNode n{streamTitle(settings("Video"), i, videoCount), {}};
        n.lines << QStringLiteral("%1 %2 x %3 ( DAR: %4 , PAR: %5 )")
                       .arg(settings("Resolution"), sizeValue(mi, i, "Width", "Width_Original"),
                            sizeValue(mi, i, "Height", "Height_Original"), v("DisplayAspectRatio/String"),
                            mi.get(Kind::Video, 0, QStringLiteral("PixelAspectRatio")));
        n.lines << line(settings("FrameRate"), rate);
        n.lines << line(settings("Encoder"), CodecText(codecFields(mi, Kind::Video, i), true));
        if (!v("BitRate/String").isEmpty())
            n.lines << line(settings("BitRate"), v("BitRate/String")) + QLatin1Char(' ');
        n.lines << line(fileInfo("Duration"), duration(v("PlayTime/String3")));
        tree << n;
    }
    for (int i = 0; i < audioCount; ++i) {
        auto a = [&](const char* f) { return mi.get(Kind::Audio, i, QString::fromLatin1(f)); };
        FileInfoNode n{streamTitle(settings("Audio"), i, audioCount), {}};
        n.lines << line(settings("SampleRate"), a("SamplingRate/String"));
        n.lines << line(settings("Channel"), a("Channels"));
        n.lines << line(settings("Encoder"), CodecText(codecFields(mi, Kind::Audio, i), false));
        if (!a("BitRate/String").isEmpty())
            n.lines << line(settings("BitRate"), a("BitRate/String")) + QLatin1Char(' ');
        n.lines << line(fileInfo("Duration"), duration(a("PlayTime/String3")));
        tree << n;
    }
    return tree;
}

FileInfoTree BuildDecoderInfos(const media::FileStreamInfo& info, const TMyRec& rec)
{
    FileInfoTree tree;
    // The first video stream and the first audio stream are the ones the nodes below read from.
    const bool picture = IsPictureFormat(info.formatName);
    const media::StreamInfo* video = nullptr;
    const media::StreamInfo* audio = nullptr;
    for (const media::StreamInfo& s : info.streams) {
        if (s.kind == media::StreamKind::Video && !video)
            video = &s;
        if (s.kind == media::StreamKind::Audio && !audio)
            audio = &s;
    }

    FileInfoNode g{fileInfo("General"), {}};
    const bool title = rec.ImageIndex == TaskKind::DvdTitle || rec.ImageIndex == TaskKind::DvdChapter;
    // A DVD title or chapter shows its caption instead of the decoder's file name.
    g.lines << line(fileInfo("FileName"), title ? rec.Caption : info.fileName);
    g.lines << line(fileInfo("Type"), picture ? fileInfo("Image") : !video ? fileInfo("Audio") : fileInfo("Video"));
    if (info.fileSize >= 0)
        g.lines << line(fileInfo("FileSize"), QString::asprintf("%.2f MB", double(info.fileSize) / 1048576.0));
    if (info.duration != media::kNoTime)
        g.lines << line(fileInfo("Duration"), common::FormatMicroseconds(info.duration));
    g.lines << line(fileInfo("Format"), info.formatLongName);
    // Rates below 1000 round down to 0 kbps and are left out.
    if (info.bitRate / 1000 > 0)
        g.lines << line(settings("BitRate"), kbps(info.bitRate));
    tree << g;

    if (!picture && video) {
        for (int i = 0; i < info.videoStreamCount; ++i) {
            // Every video node describes the first video stream.
            FileInfoNode n{streamTitle(settings("Video"), i, info.videoStreamCount), {}};
            // The size is reduced by its greatest common divisor: 1920 x 1080 has divisor 120 and
            // gives 16 : 9. A zero divisor leaves the numbers as they are.
            const int gcd = common::GreatestCommonDivisor(video->width, video->height);
            const int sarW = gcd > 0 ? video->width / gcd : video->width;
            const int sarH = gcd > 0 ? video->height / gcd : video->height;
            // The display ratio comes from the stream when valid, else from width over height. A
            // zero height leaves 0, which prints as empty text.
            const double dar = video->displayAspectRatio.isValid() ? video->displayAspectRatio.value()
                               : video->height > 0 ? double(video->width) / video->height
                                                   : 0.0;
            n.lines << QStringLiteral("%1 %2 x %3 ( SAR %4 : %5 , DAR %6 )")
                           .arg(settings("Resolution"))
                           .arg(video->width)
                           .arg(video->height)
                           .arg(sarW)
                           .arg(sarH)
                           .arg(dar > 0 ? common::RatioToFraction(dar) : QString());
            // A task with settings shows their frame rate, which may differ from the stream's.
            const double fps = rec.OutFileSet ? rec.OutFileSet->IFP_VideoFrameRate : video->frameRate.value();
            n.lines << line(settings("FrameRate"), QString::asprintf("%.3f fps", fps));
            n.lines << line(settings("Encoder"), decoderCodec(*video));
            int64_t rate = video->bitRate;
            // Without a stream rate, the overall rate less the first audio stream's rate is used:
            // 5,000,000 − 192,000 = 4,808,000, shown as "4808".
            if (rate <= 0 && info.bitRate > 0)
                rate = info.bitRate - (audio ? audio->bitRate : 0);
            n.lines << line(settings("BitRate"), kbps(rate));
            // Uses the stream's duration if known, else the container's; with neither, no line is
            // added.
            const int64_t duration = video->duration != media::kNoTime ? video->duration : info.duration;
            if (duration != media::kNoTime)
                n.lines << line(fileInfo("Duration"), common::FormatMicroseconds(duration));
            tree << n;
        }
    }
    int audioNumber = 0;
    for (const media::StreamInfo& s : info.streams) {
        if (s.kind != media::StreamKind::Audio)
            continue;
        // Numbers count audio streams only, so when there are several the first audio node is
        // "Audio 1" even after video streams.
        FileInfoNode n{streamTitle(settings("Audio"), audioNumber++, info.audioStreamCount), {}};
        n.lines << line(settings("SampleRate"), QString::number(s.sampleRate) + QStringLiteral(" Hz"));
        n.lines << line(settings("Channel"), QString::number(s.channels) + QStringLiteral(" Channel(s)"));
        n.lines << line(settings("Encoder"), decoderCodec(s));
        if (audio->bitRate > 0)
            n.lines << line(settings("BitRate"), kbps(s.bitRate));
        if (audio->duration != media::kNoTime)
            n.lines << line(fileInfo("Duration"), common::FormatMicroseconds(audio->duration));
        tree << n;
    }
    return tree;
}

}  // namespace converter
