/*
 * Reads an output option string for the encoders, muxers and filters it names, checks those names
 * against what the linked FFmpeg can find, and formats any list for a log line. The usual path is
 * componentsOfOutputOptions, then missingComponents, then describeComponents on the result. Each
 * list keeps a name once, in the order it was first met. encoderTakesFrameSize stands apart: it
 * bounds a video encoder's picture size by libavcodec's general limit and a per-encoder table.
 */
#include "platform/media/conversion/ComponentCheck.h"

#include "platform/media/EncoderOptions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace media {

namespace {

// Skipping empty names and names already present keeps every list free of blanks and duplicates.
void addOnce(QStringList& list, const QString& name)
{
    if (!name.isEmpty() && !list.contains(name))
        list << name;
}

// "scale=320:240,yadif" -> scale, yadif
void addFilters(QStringList& list, const QString& chain)
{
    // A filter's name is the text before the first '=' of its element, so "scale=320:240,yadif"
    // gives scale and yadif. Empty elements between commas are dropped.
    for (const QString& element : chain.split(QLatin1Char(','), Qt::SkipEmptyParts))
        addOnce(list, element.section(QLatin1Char('='), 0, 0).trimmed());
}

}  // namespace

MediaComponents componentsOfOutputOptions(const std::string& options)
{
    MediaComponents c;
    const QStringList args = QString::fromStdString(options).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each word is paired with the word after it as its value. The last word is never read as an
    // option, so a trailing option with no value is ignored. A value is also tried as an option on
    // the next pass, but it matches none of the branches.
    for (int i = 0; i + 1 < args.size(); ++i) {
        const QString& o = args[i];
        const QString value = args[i + 1];
        if (o == u"-vcodec" || o == u"-acodec" || o == u"-c:v" || o == u"-c:a" || o == u"-codec:v" || o == u"-codec:a") {
            // "copy" means the stream is copied, so it needs no encoder.
            if (value != u"copy")
                addOnce(c.encoders, value);
        } else if (o == u"-f") {
            addOnce(c.muxers, value);
        } else if (o == u"-vf" || o == u"-af" || o == u"-filter:v" || o == u"-filter:a") {
            addFilters(c.filters, value);
        } else if (o == u"-target") {
            // What the command-line tool's targets set up.
            const QString kind = value.section(QLatin1Char('-'), -1);
            if (kind == u"vcd") {
                c.encoders << QStringLiteral("mpeg1video") << QStringLiteral("mp2");
                addOnce(c.muxers, QStringLiteral("vcd"));
            } else if (kind == u"svcd") {
                c.encoders << QStringLiteral("mpeg2video") << QStringLiteral("mp2");
                addOnce(c.muxers, QStringLiteral("svcd"));
            } else if (kind == u"dvd") {
                c.encoders << QStringLiteral("mpeg2video") << QStringLiteral("ac3");
                addOnce(c.muxers, QStringLiteral("dvd"));
            } else if (kind == u"dv") {
                c.encoders << QStringLiteral("dvvideo") << QStringLiteral("pcm_s16le");
                addOnce(c.muxers, QStringLiteral("dv"));
            }
            // Target encoders are appended with << rather than addOnce, so duplicates with earlier
            // -c options are removed here.
            c.encoders.removeDuplicates();
        }
    }
    return c;
}

// A name lands in the result only when its lookup fails. Encoders are looked up through
// resolveEncoderName, where an empty result means none; the other kinds use FFmpeg's find-by-name
// calls. Order is kept.
MediaComponents missingComponents(const MediaComponents& needed)
{
    MediaComponents m;
    for (const QString& e : needed.encoders)
        if (resolveEncoderName(e.toStdString()).empty())
            m.encoders << e;
    for (const QString& d : needed.decoders)
        if (!avcodec_find_decoder_by_name(d.toUtf8().constData()))
            m.decoders << d;
    for (const QString& f : needed.muxers)
        if (!av_guess_format(f.toUtf8().constData(), nullptr, nullptr))
            m.muxers << f;
    for (const QString& f : needed.demuxers)
        if (!av_find_input_format(f.toUtf8().constData()))
            m.demuxers << f;
    for (const QString& f : needed.filters)
        if (!avfilter_get_by_name(f.toUtf8().constData()))
            m.filters << f;
    return m;
}

// Each entry becomes "kind name". Kinds come in the order encoders, decoders, muxers, demuxers,
// filters. Empty input gives an empty string.
QString describeComponents(const MediaComponents& c)
{
    QStringList parts;
    for (const QString& n : c.encoders)
        parts << QStringLiteral("encoder ") + n;
    for (const QString& n : c.decoders)
        parts << QStringLiteral("decoder ") + n;
    for (const QString& n : c.muxers)
        parts << QStringLiteral("muxer ") + n;
    for (const QString& n : c.demuxers)
        parts << QStringLiteral("demuxer ") + n;
    for (const QString& n : c.filters)
        parts << QStringLiteral("filter ") + n;
    return parts.join(QStringLiteral(", "));
}

bool encoderTakesFrameSize(const QString& encoder, int width, int height)
{
    const std::string name = resolveEncoderName(encoder.toStdString());
    const AVCodec* codec = name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
    // Unknown names and sound encoders pass, so this check only ever rejects video sizes.
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        return true;
    // Sides of zero or below fail, and so does any size av_image_check_size rejects.
    if (width <= 0 || height <= 0 || av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) < 0)
        return false;
    // The sides the format's headers hold (or its library opens); the rest are bound by the
    // picture size check above.
    struct Sides {
        const char* encoder;
        int width, height;
    };
    static constexpr Sides kLargest[] = {
        {"mpeg1video", 4095, 4095}, {"mpeg2video", 16383, 16383}, {"mpeg4", 8191, 8191},
        {"libxvid", 8191, 8191},    {"h263", 1408, 1152},         {"h263p", 2048, 1152},
        {"flv", 65535, 65535},      {"libx264", 16384, 16384},    {"libvpx", 16383, 16383},
        {"libvpx-vp9", 16384, 16384},
    };
    // The name compared is the resolved one. For example, h263 at 1920x1080 fails because 1920 >
    // 1408. Encoders not in the table pass once the general check is met.
    for (const Sides& s : kLargest)
        if (name == s.encoder)
            return width <= s.width && height <= s.height;
    return true;
}

}  // namespace media
