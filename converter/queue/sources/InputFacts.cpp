/*
 * Gathers what an input holds into its TOutFileSet in four passes, which ReadInputFacts runs in
 * order. The first pass reads the media facts library's fields and applies defaults. The second
 * fills what stayed open from the decoder's stream info. The third swaps the sides of a video
 * shown turned, and the fourth sets the container flags. The passes share only the fields of set,
 * so their order matters: the gaps pass tests values the first pass left, the turn pass swaps
 * sizes already settled, and the flag pass reads the audio count the first pass wrote.
 * filmVideoNumber maps the decoder's film stream to the facts library's own video numbering.
 */
#include "converter/queue/sources/InputFacts.h"

#include "converter/queue/scripts/ScriptText.h"

#include "platform/media/input/Decoder.h"
#include "platform/media/input/MediaFacts.h"

#include <QFileInfo>

namespace converter {

namespace {

using media::MediaFacts;
using Kind = MediaFacts::Stream;

// The codec as the flag rules read it: the decoder's codec text and its fourcc.
QString codecText(const media::FileStreamInfo& info, int stream)
{
    // An index out of range, such as -1 when the file has no such stream, gives empty text; empty
    // text contains no mark, so no flag rule can match it.
    if (stream < 0 || stream >= info.streams.size())
        return {};
    const media::StreamInfo& s = info.streams[stream];
    // Joining name, description and tag lets one search find a mark in any of them, e.g. "WVP2" in
    // the tag.
    return s.codecName + QLatin1Char(' ') + s.codecDescription + QLatin1Char(' ') + s.codecTag;
}

bool codecContains(const media::FileStreamInfo& info, int stream, const char* what)
{
    return codecText(info, stream).contains(QLatin1String(what), Qt::CaseInsensitive);
}

// A whole or decimal number (some fields carry "1500000.5"), nothing when absent.
std::optional<double> number(const MediaFacts& mi, Kind kind, const char* field, int stream = 0)
{
    // Reads stream 0 unless told otherwise, so the audio fields below come from the first audio
    // stream.
    return mi.getDouble(kind, stream, QString::fromLatin1(field));
}

// The facts library's number of the film's picture among its video streams: the one in the
// film's place in the file, else the film's place among the pictures that are not covers
// (the library lists no attached picture as a video stream).
int filmVideoNumber(const MediaFacts& mi, const media::FileStreamInfo* decoder)
{
    if (!decoder || decoder->firstVideoStream < 0)
        return 0;
    const int film = decoder->firstVideoStream;
    // The library's StreamOrder field holds each video stream's place in the file; the first whose
    // place equals the film's gives the number wanted.
    for (int n = 0; n < mi.count(Kind::Video); ++n)
        if (mi.getInt64(Kind::Video, n, QStringLiteral("StreamOrder")) == film)
            return n;
    // Otherwise it counts the non-cover video streams before the film: with a cover at 0 and the
    // film at 1, the count is 0, so the film is the library's first video stream.
    int n = 0;
    for (const media::StreamInfo& s : decoder->streams)
        if (s.index < film && s.kind == media::StreamKind::Video && !s.attachedPicture)
            ++n;
    return n;
}

}  // namespace

int64_t ParseTimeText(const QString& text)
{
    // Hours, minutes and seconds must read; milliseconds count 0 when they do not.
    if (text.size() < 8)
        return 1;
    bool okH = false, okM = false, okS = false, okMs = false;
    const int h = text.mid(0, 2).toInt(&okH);
    const int m = text.mid(3, 2).toInt(&okM);
    const int s = text.mid(6, 2).toInt(&okS);
    // "01:02:03" has no characters from position 9 on, so the millisecond read fails and counts 0
    // below.
    int ms = text.mid(9, 3).toInt(&okMs);
    if (!okH || !okM || !okS)
        return 1;
    if (!okMs)
        ms = 0;
    // "01:02:03.500" gives (3600 + 120 + 3) × 1 000 000 + 500 × 1000 = 3 723 500 000 µs.
    return (int64_t(h) * 3600 + int64_t(m) * 60 + s) * 1000000 + int64_t(ms) * 1000;
}

std::optional<double> StreamFrameRate(const media::FileStreamInfo& decoder, int videoNumber)
{
    int n = 0;
    for (const media::StreamInfo& s : decoder.streams)
        if (s.kind == media::StreamKind::Video && !s.attachedPicture && n++ == videoNumber)
            return s.frameRate.isValid() ? std::optional<double>(s.frameRate.value()) : std::nullopt;
    return std::nullopt;
}

bool GetMediaInfo(const QString& fileName, TOutFileSet& set, const media::FileStreamInfo* decoder)
{
    MediaFacts::option(QStringLiteral("Complete"), QString());
    MediaFacts mi;
    // On failure nothing in set is written, so its fields keep what they held for FillDecoderGaps.
    if (!mi.open(fileName))
        return false;
    const int v = filmVideoNumber(mi, decoder);

    set.IFP_IOFileDuration = ParseTimeText(mi.get(Kind::General, 0, QStringLiteral("PlayTime/String3")));

    const auto w = mi.getInt64(Kind::Video, v, QStringLiteral("Width"));
    const auto h = mi.getInt64(Kind::Video, v, QStringLiteral("Height"));
    const auto wo = mi.getInt64(Kind::Video, v, QStringLiteral("Width_Original"));
    const auto ho = mi.getInt64(Kind::Video, v, QStringLiteral("Height_Original"));
    int width = w ? int(*w) : -1;
    int height = h ? int(*h) : -1;
    // Width_Original and Height_Original, when given, override Width and Height. A side absent or
    // below 1 then becomes 640 or 480.
    if (wo)
        width = int(*wo);
    if (ho)
        height = int(*ho);
    set.IFP_VideoWidth = width < 1 ? 640 : width;
    set.IFP_VideoHeight = height < 1 ? 480 : height;
    // The original sizes stay -1 when the library does not give them.
    set.IFP_VideoWidth_Original = wo ? int(*wo) : -1;
    set.IFP_VideoHeight_Original = ho ? int(*ho) : -1;

    set.IFP_DisplayAspectRatio = mi.get(Kind::Video, v, QStringLiteral("DisplayAspectRatio"));
    // The aspect to change to starts equal to the read aspect.
    set.ChangeToDisplayAspectRatio = set.IFP_DisplayAspectRatio;
    set.IFP_ScanType = mi.get(Kind::Video, v, QStringLiteral("ScanType/String"));
    set.IFP_Format = mi.get(Kind::Video, v, QStringLiteral("Format"));

    // Decimal facts are read in the C locale: "29.970" is never 29970. H.264 in an MPEG transport
    // stream has none there; its stream still says it.
    auto fps = number(mi, Kind::Video, "FrameRate", v);
    // A missing or non-positive rate is asked of the decoder for the same video number; 25 is used
    // when neither gives a positive rate.
    if ((!fps || *fps <= 0) && decoder)
        fps = StreamFrameRate(*decoder, v);
    set.IFP_VideoFrameRate = fps && *fps > 0 ? *fps : 25.0;

    const auto vbr = number(mi, Kind::Video, "BitRate", v);
    // An absent video bit rate counts 1 000 000; one present but below 1 counts 128 000.
    set.IFP_VideoBitRate = !vbr ? 1000000 : (*vbr < 1 ? 128000 : int(*vbr));

    const auto rate = number(mi, Kind::Audio, "SamplingRate");
    set.IFP_AudioSampleRate = rate && *rate >= 1 ? int(*rate) : 44100;

    const auto channels = number(mi, Kind::Audio, "Channels");
    // A channel count that truncates to 0 becomes 2; other counts are narrowed to uint8_t.
    set.IFP_InputChannels = channels && int(*channels) != 0 ? uint8_t(*channels) : 2;

    const auto abr = number(mi, Kind::Audio, "BitRate");
    set.IFP_AudioBitRate = abr && *abr > 0 ? *abr : 128000.0;

    const auto audioCount = mi.getInt64(Kind::General, 0, QStringLiteral("AudioCount"));
    // An absent count gives 0, which SetContainerFlags tests for the libfaad mark.
    set.IFP_AudioCount = audioCount ? uint8_t(*audioCount) : 0;
    return true;
}

void FillDecoderGaps(const media::FileStreamInfo& decoder, const QString& fileName,
                     TOutFileSet& set)
{
    // video points into decoder.streams only when firstVideoStream is a valid index, and is null
    // otherwise.
    const media::StreamInfo* video =
        decoder.firstVideoStream >= 0 && decoder.firstVideoStream < decoder.streams.size()
            ? &decoder.streams[decoder.firstVideoStream]
            : nullptr;

    // Sizes the media facts did not give (the file was not theirs to read).
    if (set.IFP_VideoWidth == 0 && video)
        set.IFP_VideoWidth = video->width;
    if (set.IFP_VideoHeight == 0 && video)
        set.IFP_VideoHeight = video->height;
    // Rounds each side toward zero to an even number: 721 gives 720.
    set.IFP_VideoWidth = set.IFP_VideoWidth / 2 * 2;
    set.IFP_VideoHeight = set.IFP_VideoHeight / 2 * 2;

    set.IFP_FirstVideoStreamIndex = decoder.firstVideoStream;
    set.IFP_FirstAudioStreamIndex = decoder.firstAudioStream;

    // A duration under 1000 µs, such as the 1 that ParseTimeText gives for unreadable text, is
    // replaced by the decoder's (kNoTime counts 0). heldLength then adjusts the result either way.
    if (set.IFP_IOFileDuration < 1000)
        set.IFP_IOFileDuration = decoder.duration == media::kNoTime ? 0 : decoder.duration;
    set.IFP_IOFileDuration = media::heldLength(decoder, set.IFP_IOFileDuration);

    set.IFP_ForceFormat = decoder.forcedFormat;

    // Negative sizes take the decoder's film size, or 640×360 without a film stream.
    if (set.IFP_VideoWidth < 0 || set.IFP_VideoHeight < 0) {
        set.IFP_VideoWidth = video ? video->width : 640;
        set.IFP_VideoHeight = video ? video->height : 360;
    }

    // Without media facts the rate is still open; the decoder's rate fills it.
    if (set.IFP_VideoFrameRate <= 0 && video && video->frameRate.isValid())
        set.IFP_VideoFrameRate = video->frameRate.value();

    // The caption keeps the extension and drops only the folder.
    set.IFP_Caption = QFileInfo(fileName).fileName();
}

void SetContainerFlags(const media::FileStreamInfo& decoder, const QString& fileName,
                       TOutFileSet& set)
{
    const QString& format = decoder.formatName;
    // The extension with a leading dot, lowercased: "Clip.M2TS" gives ".m2ts".
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();

    // Only the first matching rule applies; an "rm" format ends the chain with no flag.
    if (format == QLatin1String("rm")) {
        // RealMedia is read as it is; no flag.
    } else if (format.contains(QLatin1String("matroska"))) {
        set.IFP_IsMKVVideo = true;
        set.AVSFile.SubTitleCount = decoder.subtitleStreamCount;
    } else if (format == QLatin1String("asf") && codecContains(decoder, decoder.firstVideoStream, "WVP2")) {
        set.IFP_IsAsfWVP2Video = true;
    } else if (format == QLatin1String("asf")
               && codecContains(decoder, decoder.firstAudioStream, "wmalossless")) {
        set.IFP_ACodecIswmalossless = true;
    } else if (format == QLatin1String("mpeg")) {
        set.IFP_IsMPEGVideo = true;
    } else if (format == QLatin1String("avi")) {
        set.IFP_IsAVIVideo = true;
    } else if (format == QLatin1String("mpegts") && codecContains(decoder, decoder.firstVideoStream, "h264")
               && ext != QLatin1String(".ts")) {
        set.IFP_IsMTSVideo = true;
    }

    // This mark is tested apart from the chain, and only when the media facts gave no audio count.
    if (set.IFP_AudioCount == 0 && codecContains(decoder, decoder.firstAudioStream, "libfaad"))
        set.IFP_ACodecIslibfaad = true;
}

void TurnToSeenSize(const media::FileStreamInfo& decoder, TOutFileSet& set)
{
    const int v = decoder.firstVideoStream;
    // Returns unless the film stream exists and its turn swaps the sides, as a quarter turn does.
    if (v < 0 || v >= decoder.streams.size() || !decoder.streams[v].turn.swapsSides())
        return;
    std::swap(set.IFP_VideoWidth, set.IFP_VideoHeight);
    // The original sizes swap as a pair, so where both are -1 they stay so.
    std::swap(set.IFP_VideoWidth_Original, set.IFP_VideoHeight_Original);
    // The media facts give the stored aspect, as a plain decimal.
    if (IsPlainDecimal(set.IFP_DisplayAspectRatio)) {
        // "1.778" gives 1 / 1.778 = 0.5624, written "0.562". An aspect that is not a plain
        // decimal, or not positive, stays as it was.
        if (const double dar = set.IFP_DisplayAspectRatio.toDouble(); dar > 0) {
            set.IFP_DisplayAspectRatio = QString::number(1.0 / dar, 'f', 3);
            set.ChangeToDisplayAspectRatio = set.IFP_DisplayAspectRatio;
        }
    }
}

void ReadInputFacts(const media::FileStreamInfo& decoder, const QString& fileName,
                    TOutFileSet& set)
{
    // The result is not checked: when the facts library cannot read the file, the next passes and
    // their defaults still fill set.
    GetMediaInfo(fileName, set, &decoder);
    FillDecoderGaps(decoder, fileName, set);
    TurnToSeenSize(decoder, set);
    SetContainerFlags(decoder, fileName, set);
}

bool IsPictureFormat(const QString& formatName)
{
    // Matches "image2" or any name ending in "_pipe", e.g. "png_pipe".
    return formatName == QLatin1String("image2") || formatName.endsWith(QLatin1String("_pipe"));
}

}  // namespace converter
