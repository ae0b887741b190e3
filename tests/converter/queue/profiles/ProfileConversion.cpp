/*
 * Helpers for tests that push a profile's output options through the program's media engine and
 * compare the result with FFmpeg itself. SweepOptions turns a TOutputProfileOptions into an FFmpeg
 * option string by way of the encoder and muxer mappings and the device and disc options.
 * ConvertForProfile runs that string through TFFEncoder, while MakeTestClip and MakeWithTool call
 * the ffmpeg program for input clips and reference outputs. ProbeOutput reads a written file with
 * libavformat, ExpectedFor says what the profile should have produced, and ContainerConflict names
 * combinations a container refuses.
 */
#include "tests/converter/queue/profiles/ProfileConversion.h"

#include "platform/media/conversion/Encoder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace converter {
namespace {

// A profile counts as sound only when all four video fields are empty or zero; a frame size alone
// makes it a video profile.
bool isAudioOnly(const TOutputProfileOptions& o) {
    return o.V_BitRate == 0 && o.V_Encoder.isEmpty() && o.V_FrameRate.isEmpty() &&
           o.V_Resolution.isEmpty();
}

QString extOf(const TOutputProfileOptions& o) { return o.Formats.toLower(); }

// Audio bit rates such as 12.2 keep their fraction, while 128 stays "128".
QString decimal(double v) {
    return QString::number(v, 'g', 15);   // C locale, shortest form
}

QString codecNameOfEncoder(const QString& encoder) {
    // Turns an encoder name into its codec's generic name, for example "libx264" into "h264", the
    // form ProbeOutput reads back. The result is empty when this FFmpeg has no such encoder.
    const AVCodec* c = avcodec_find_encoder_by_name(encoder.toLatin1().constData());
    return c ? QString::fromLatin1(avcodec_get_name(c->id)) : QString();
}

QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    // Merged channels put FFmpeg's error output into the failure text, of which only the last 2000
    // characters are kept. An empty result means success.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return program + QStringLiteral(" did not start");
    // Waits with no time limit.
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(p.readAll()).right(2000);
    return {};
}

}  // namespace

// Matches without regard to case and returns any other name lowercased, so "MPEG4" gives "mpeg4".
QString VideoEncoderFor(const QString& profileName) {
    const QString n = profileName.toLower();
    if (n == QLatin1String("x264") || n == QLatin1String("h264")) return QStringLiteral("libx264");
    if (n == QLatin1String("xvid")) return QStringLiteral("libxvid");
    if (n == QLatin1String("divx")) return QStringLiteral("mpeg4");
    if (n == QLatin1String("msmpeg4v3")) return QStringLiteral("msmpeg4");
    if (n == QLatin1String("realvideo")) return QStringLiteral("rv10");
    if (n == QLatin1String("flv video")) return QStringLiteral("flv");
    return n;
}

QString AudioEncoderFor(const QString& profileName) {
    const QString n = profileName.toLower();
    // The builder names the old AAC encoder; the engine encodes it with FFmpeg's own.
    if (n == QLatin1String("aac")) return QStringLiteral("aac");
    if (n == QLatin1String("mp3") || n == QLatin1String("mp3 audio"))
        return QStringLiteral("libmp3lame");
    if (n == QLatin1String("ogg")) return QStringLiteral("libvorbis");
    if (n == QLatin1String("amr_nb")) return QStringLiteral("libopencore_amrnb");
    return n;
}

QString MuxerFor(const TOutputProfileOptions& o) {
    const QString key = o.FileFormats.toLower();
    // Gives no -f for "fix", for keys longer than 18 characters, and for any key found inside the
    // disc lists, the empty key included. Disc keys get their container from -target.
    if (key == QLatin1String("fix") || key.size() > 18) return {};
    if (QStringLiteral(".pvcd.nvcd.pdvd.ndvd").contains(key)) return {};
    if (QStringLiteral(".vcd.svcd.dvd.vob").contains(key)) return {};
    // Any key naming an iPod or iPad model uses the ipod muxer.
    if (key.contains(QLatin1String("ipod")) || key.contains(QLatin1String("ipad")))
        return QStringLiteral("ipod");
    // Otherwise the key itself names the muxer, for example "mp4".
    return key;
}

QString ContainerConflict(const TOutputProfileOptions& o) {
    // Returns the first rule the profile breaks, or an empty string. The container rules use
    // Formats through extOf, and the disc frame-rate rules use FileFormats. For mkv the encoder is
    // mapped first, so "x264" and "h264" both pass.
    const QString ext = extOf(o);
    const QString v = o.V_Encoder.toLower(), a = o.A_Encoder.toLower();
    if (ext == QLatin1String("flv") && o.A_SampleRate != 11025 && o.A_SampleRate != 22050 &&
        o.A_SampleRate != 44100)
        return QStringLiteral("FLV takes 11025, 22050 or 44100 Hz");
    if (ext == QLatin1String("webm") && (v != QLatin1String("libvpx") || a != QLatin1String("libvorbis")))
        return QStringLiteral("WebM is VP8 with Vorbis");
    if (ext == QLatin1String("wmv") && (v != QLatin1String("wmv2") || a != QLatin1String("wmav2")))
        return QStringLiteral("WMV is WMV8 with WMA");
    if (ext == QLatin1String("mkv") && VideoEncoderFor(v) != QLatin1String("libx264"))
        return QStringLiteral("MKV is H.264");
    if (ext == QLatin1String("wma") && a != QLatin1String("wmav2"))
        return QStringLiteral("WMA is wmav2");
    if (ext == QLatin1String("3gp") && (o.A_Channel != 1 || o.A_SampleRate != 8000))
        return QStringLiteral("3GP is mono 8000 Hz");
    if ((ext == QLatin1String("m4a") || ext == QLatin1String("wma")) && !isAudioOnly(o))
        return QStringLiteral("an audio container with video values");
    const QString key = o.FileFormats.toLower();
    if ((key == QLatin1String("pvcd") || key == QLatin1String("pdvd")) && o.V_FrameRate != QLatin1String("25"))
        return QStringLiteral("PAL discs run at 25 fps");
    if ((key == QLatin1String("nvcd") || key == QLatin1String("ndvd")) && o.V_FrameRate != QLatin1String("29.97"))
        return QStringLiteral("NTSC discs run at 29.97 fps");
    return {};
}

// The encoder settings the option builder adds for a format key: the H.264 profile and
// level of a device.
QStringList DeviceOptions(const TOutputProfileOptions& o) {
    const QString key = o.FileFormats.toLower();
    const QString v = o.V_Encoder.toLower();
    QStringList opts;
    if (v == QLatin1String("x264") || v == QLatin1String("h264")) {
        if (key == QLatin1String("ipod")) {
            opts << "-vprofile" << "baseline";
        } else if (key == QLatin1String("ipod4")) {
            opts << "-vprofile" << "main" << "-level" << "31";
        } else if (key == QLatin1String("ipod5")) {
            opts << "-vprofile" << "high" << "-level" << "41";
        } else if (key.contains(QLatin1String("ipod"))) {
            // Other iPod keys carry the H.264 profile in their fifth character and the level in
            // the next two: "ipod141" gives main at level 41. The exact keys above are tested
            // first, because "ipod4" would otherwise read as kind '4' and get plain baseline.
            const QChar kind = key.size() > 4 ? key[4] : QChar();
            const QString level = key.mid(5, 2);
            if (kind == QLatin1Char('0')) opts << "-vprofile" << "baseline" << "-level" << level;
            else if (kind == QLatin1Char('1')) opts << "-vprofile" << "main" << "-level" << level;
            else if (kind == QLatin1Char('2')) opts << "-vprofile" << "high" << "-level" << level;
            else opts << "-vprofile" << "baseline";
        } else if (key == QLatin1String("ipad")) {
            opts << "-vprofile" << "main";
        } else if (key == QLatin1String("ipad2")) {
            opts << "-vprofile" << "high";
        } else if (key == QLatin1String("psp")) {
            // PSP output gets fixed x264 settings: no B-frames, one reference frame, and main
            // profile at level 30.
            opts << "-subq" << "6" << "-trellis" << "0" << "-bf" << "0" << "-refs" << "1"
                 << "-vprofile" << "main" << "-level" << "30";
        }
    } else if (v == QLatin1String("divx")) {
        opts << "-vstrict" << "unofficial";
    } else if (v == QLatin1String("mpeg4")) {
        // mpeg4 gets a GOP of 300 frames and rate-distortion macroblock decision.
        opts << "-g" << "300" << "-mbd" << "rd";
    }
    return opts;
}

QStringList DiscTargetOptions(const TOutputProfileOptions& o) {
    const QString key = o.FileFormats.toLower();
    QStringList opts;
    // NTSC DVD caps the rate and the buffer at the profile's video bit rate, so 6000 gives
    // -maxrate 6000k -bufsize 6000k. The list match leaves out the empty key, which the substring
    // test would otherwise match. "vcd" and "svcd" map to their PAL targets, and anything else
    // found in the list maps to pal-dvd.
    if (key == QLatin1String("pvcd")) opts << "-target" << "pal-vcd";
    else if (key == QLatin1String("nvcd")) opts << "-target" << "ntsc-vcd";
    else if (key == QLatin1String("pdvd")) opts << "-target" << "pal-dvd";
    else if (key == QLatin1String("ndvd"))
        opts << "-target" << "ntsc-dvd" << "-maxrate" << QString::number(o.V_BitRate) + "k"
             << "-bufsize" << QString::number(o.V_BitRate) + "k";
    else if (!key.isEmpty() && QStringLiteral(".vcd.svcd.dvd.vob").contains(key))
        opts << "-target"
             << QStringLiteral("pal-") + (key == QLatin1String("vcd")    ? QStringLiteral("vcd")
                                          : key == QLatin1String("svcd") ? QStringLiteral("svcd")
                                                                         : QStringLiteral("dvd"));
    return opts;
}

QString SweepOptions(const TOutputProfileOptions& o, bool withDiscTarget) {
    // Device and disc options come first, then video (or -vn), audio and the muxer. An h264
    // profile at 640*480, 25 fps and 1000 kbit/s, with aac at 44100 Hz, stereo, 128 and format
    // mp4, gives "-c:v libx264 -s 640x480 -r 25 -b:v 1000k -c:a aac -ar 44100 -ac 2 -b:a 128k -f
    // mp4".
    QStringList opts = DeviceOptions(o);
    if (withDiscTarget) opts += DiscTargetOptions(o);
    if (isAudioOnly(o)) {
        opts << QStringLiteral("-vn");
    } else {
        if (!o.V_Encoder.isEmpty()) {
            opts << QStringLiteral("-c:v") << VideoEncoderFor(o.V_Encoder);
            // DivX output is mpeg4 with the DIVX fourcc, which ProbeOutput shows as videoTag.
            if (o.V_Encoder.toLower() == QLatin1String("divx"))
                opts << QStringLiteral("-tag:v") << QStringLiteral("DIVX");
        }
        // Profile sizes use '*', but FFmpeg's -s wants 'x'.
        if (!o.V_Resolution.isEmpty())
            opts << QStringLiteral("-s") << QString(o.V_Resolution).replace(QLatin1Char('*'), QLatin1Char('x'));
        if (!o.V_FrameRate.isEmpty()) opts << QStringLiteral("-r") << o.V_FrameRate;
        if (o.V_BitRate > 0) opts << QStringLiteral("-b:v") << QString::number(o.V_BitRate) + QLatin1Char('k');
    }
    if (!o.A_Encoder.isEmpty()) opts << QStringLiteral("-c:a") << AudioEncoderFor(o.A_Encoder);
    if (o.A_SampleRate > 0) opts << QStringLiteral("-ar") << QString::number(o.A_SampleRate);
    if (o.A_Channel > 0) opts << QStringLiteral("-ac") << QString::number(o.A_Channel);
    if (o.A_BitRate > 0) opts << QStringLiteral("-b:a") << decimal(o.A_BitRate) + QLatin1Char('k');
    const QString fmt = MuxerFor(o);
    if (!fmt.isEmpty()) opts << QStringLiteral("-f") << fmt;
    return opts.join(QLatin1Char(' '));
}

QString MakeTestClip(const QString& path) {
    // Two seconds of a 320x240, 25 fps test pattern with a 440 Hz stereo tone at 44100 Hz, as
    // MPEG-4 video and PCM sound. The ffmpeg program picks the container from the path's
    // extension.
    return runTool(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=44100", "-t", "2", "-ac", "2", "-c:v",
                    "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le", path});
}

QString MakeWithTool(const QStringList& options, const QString& path) {
    // The same options given straight to the ffmpeg program, to make a reference output.
    return runTool(QStringLiteral("ffmpeg"),
                   QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + options + QStringList{path});
}

// Through the program's own media engine, as a task of a slot encoder.
QString ConvertWithEngine(const QString& input, const QString& output, const QString& options) {
    static int argc = 1;
    static char name[] = "shipped_profiles";
    static char* argv[] = {name, nullptr};
    // The engine's signals need a Qt application. argc and argv are static because it keeps
    // referring to them.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    media::TFFEncoder encoder;
    media::TInputOptions in;
    in.FileName = input;
    // One task with one output. A negative index or result is an error, whose text LastErrMsg
    // gives.
    const int task = encoder.AddTask(input, in);
    if (task < 0) return QStringLiteral("AddTask: ") + encoder.LastErrMsg();
    media::TOutputOptions out;
    out.FileName = output;
    out.Options = options.toStdString();
    if (encoder.SetOutput(task, output, out) < 0)
        return QStringLiteral("SetOutput: ") + encoder.LastErrMsg();

    QEventLoop loop;
    bool ended = false, finished = false;
    QString error;
    QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &loop,
                     [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                         // Reports with a task index describe that task. The report without one
                         // marks the end of the whole run and stops the loop.
                         if (info.TaskIndex >= 0) {
                             finished = info.Finished;
                             if (info.Exception) error = info.ExceptionMsg;
                             return;
                         }
                         ended = true;
                         loop.quit();
                     });
    // Only a guard against a hang, far above any real conversion time.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    if (!encoder.Start(1)) return QStringLiteral("Start: ") + encoder.LastErrMsg();
    // The end may already be signalled during Start. Running the loop then would miss the quit and
    // wait out the five-minute timer, so the loop runs only while the run is still going.
    if (!ended) loop.exec();
    // Still not ended means the timer fired, so the encoder is stopped before returning.
    if (!ended) {
        encoder.Stop(true);
        return QStringLiteral("the conversion did not end");
    }
    // An exception message comes before the unfinished-task message; an empty result means
    // success.
    if (!error.isEmpty()) return error;
    if (!finished) return QStringLiteral("the task did not finish");
    return {};
}

QString ConvertForProfile(const QString& input, const QString& output,
                          const TOutputProfileOptions& o, bool withDiscTarget) {
    return ConvertWithEngine(input, output, SweepOptions(o, withDiscTarget));
}

ProbedOutput ProbeOutput(const QString& path) {
    ProbedOutput out;
    AVFormatContext* ctx = nullptr;
    const QByteArray name = path.toUtf8();
    // If the file cannot be opened, the function returns at once with only error set. A
    // stream-info failure is recorded, but the fields are still read.
    if (avformat_open_input(&ctx, name.constData(), nullptr, nullptr) < 0) {
        out.error = QStringLiteral("cannot open ") + path;
        return out;
    }
    if (avformat_find_stream_info(ctx, nullptr) < 0) out.error = QStringLiteral("no stream info");
    out.formatName = QString::fromLatin1(ctx->iformat->name);
    // duration is in AV_TIME_BASE units, so 2000000 becomes 2.0 seconds. An unknown duration
    // leaves the field untouched.
    if (ctx->duration > 0) out.durationSeconds = double(ctx->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* p = ctx->streams[i]->codecpar;
        // Only the first video stream and the first audio stream are read.
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && !out.hasVideo) {
            out.hasVideo = true;
            out.videoCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            if (p->codec_tag) {
                char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
                out.videoTag = QString::fromLatin1(av_fourcc_make_string(tag, p->codec_tag));
            }
            out.width = p->width;
            out.height = p->height;
            const AVStream* st = ctx->streams[i];
            // Prefers the average frame rate and falls back to r_frame_rate. A zero denominator
            // gives 0 instead of a division.
            const AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            out.frameRate = fr.den > 0 ? av_q2d(fr) : 0;
            out.videoBitRate = p->bit_rate;
            size_t size = 0;
            // The coded picture buffer side data carries the maximum rate and the buffer size, as
            // -maxrate and -bufsize set them. It is read only when the whole struct is present.
            if (const auto* cpb = reinterpret_cast<const AVCPBProperties*>(
                    av_stream_get_side_data(st, AV_PKT_DATA_CPB_PROPERTIES, &size));
                cpb && size >= sizeof(AVCPBProperties)) {
                out.videoMaxBitRate = cpb->max_bitrate;
                out.videoBufferSize = cpb->buffer_size;
            }
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && !out.hasAudio) {
            out.hasAudio = true;
            out.audioCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            out.sampleRate = p->sample_rate;
            out.channels = p->ch_layout.nb_channels;
            out.audioBitRate = p->bit_rate;
        }
    }
    avformat_close_input(&ctx);
    return out;
}

ExpectedOutput ExpectedFor(const TOutputProfileOptions& o, int inputWidth, int inputHeight,
                           int inputChannels) {
    ExpectedOutput e;
    // Maps the profile's extension to the token expected of the format name that ProbeOutput
    // reports: matroska for mkv, asf for wmv and wma, mp4 for m4a. An unlisted extension leaves
    // formatToken unset.
    static const QList<QPair<QString, QString>> tokens = {
        {"mp4", "mp4"}, {"m4a", "mp4"}, {"mov", "mov"}, {"3gp", "3gp"}, {"avi", "avi"},
        {"mkv", "matroska"}, {"webm", "webm"}, {"flv", "flv"}, {"wmv", "asf"}, {"wma", "asf"},
        {"mpg", "mpeg"}, {"vob", "mpeg"}, {"ogv", "ogg"}, {"ogg", "ogg"}, {"mp3", "mp3"},
        {"mp2", "mp3"}, {"wav", "wav"}, {"flac", "flac"}, {"ac3", "ac3"}};
    for (const auto& t : tokens)
        if (t.first == extOf(o)) e.formatToken = t.second;
    if (!isAudioOnly(o)) {
        // Expected codec names go through the same encoder mappings as the options and then to the
        // codec's generic name, so "x264" expects "h264".
        e.videoCodec = codecNameOfEncoder(VideoEncoderFor(o.V_Encoder));
        e.width = inputWidth;
        e.height = inputHeight;
        // A profile size of "640*480" gives 640 by 480. A value without exactly one '*', such as
        // "Original", keeps the input size.
        const QStringList wh = o.V_Resolution.split(QLatin1Char('*'));
        if (wh.size() == 2) {
            e.width = wh[0].toInt();
            e.height = wh[1].toInt();
        }
    }
    e.audioCodec = codecNameOfEncoder(AudioEncoderFor(o.A_Encoder));
    e.sampleRate = o.A_SampleRate;
    // A channel count of 0 means the input's channels are kept.
    e.channels = o.A_Channel > 0 ? o.A_Channel : inputChannels;
    return e;
}

}  // namespace converter
