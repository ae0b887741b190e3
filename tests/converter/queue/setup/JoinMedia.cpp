/*
 * Builds small media with the ffmpeg tool and reads facts back from any file through the ffmpeg
 * and ffprobe tools, all via the run helper, which returns the tool's standard output. probe
 * parses ffprobe's JSON for the first picture and sound streams and then decodes the sound to
 * measure its real length. flashTimes and beepTimes turn each picture or 5 ms of sound into on or
 * off, and runStarts turns the runs into start times. They, like trackEnds, add streamStart so
 * times count from the file's own zero. Sound comes back as interleaved float samples that rms and
 * dominantFrequency read by channel.
 */
#include "tests/converter/queue/setup/JoinMedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <cstring>

namespace joinmedia {

namespace {

// Waits up to 120 s; ok is true only for a normal exit with code 0. Standard output is returned
// whatever happened, so callers that pass no flag see a failure as short or empty output.
QByteArray run(const QString& program, const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return p.readAllStandardOutput();
}

}  // namespace

bool ffmpeg(const QStringList& args)
{
    bool ok = false;
    // -y lets a run overwrite its output, and the error log level keeps tool chatter off the test
    // log.
    run(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, &ok);
    return ok;
}

bool makeClip(const QString& path, int width, int height, const QString& rate, double seconds, int channels,
              int sampleRate, double toneHz)
{
    // The picture is grey 0x606060, size and rate as given, encoded losslessly with ffv1.
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("color=c=0x606060:size=%1x%2:rate=%3").arg(width).arg(height).arg(rate)};
    if (channels > 0) {
        QStringList exprs;
        for (int c = 0; c < channels; ++c)
            exprs << QStringLiteral("sin(2*PI*%1*t)").arg(toneHz);
        args << "-f" << "lavfi" << "-i"
             << QStringLiteral("aevalsrc=%1:s=%2").arg(exprs.join(QLatin1Char('|'))).arg(sampleRate);
    }
    // -t cuts both endless lavfi sources to the clip length.
    args << "-t" << QString::number(seconds) << "-c:v" << "ffv1";
    if (channels > 0)
        args << "-c:a" << "pcm_f32le";
    args << path;
    return ffmpeg(args);
}

Probe probe(const QString& path)
{
    Probe p;
    const QByteArray json = run(QStringLiteral("ffprobe"),
                                {"-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json", path});
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // ffprobe writes durations as strings, so they are read through toString; a missing field
    // gives 0.
    p.duration = root.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : root.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        // Only the first picture stream is read; a filled frameRate marks it taken.
        if (s.value("codec_type").toString() == u"video" && p.frameRate.isEmpty()) {
            p.frameRate = s.value("r_frame_rate").toString();
            p.frames = s.value("nb_read_frames").toString().toInt();
            p.width = s.value("width").toInt();
            p.height = s.value("height").toInt();
        } else if (s.value("codec_type").toString() == u"audio" && p.sampleRate == 0) {
            p.sampleRate = s.value("sample_rate").toString().toInt();
            p.channels = s.value("channels").toInt();
        }
    }
    if (p.sampleRate > 0) {
        const std::vector<float> s = decodeSound(path, p.channels, p.sampleRate);
        // Length from decoded samples rather than stated metadata: 88200 floats of 2 channels at
        // 44100 Hz give 1.0 s.
        p.audioDuration = double(s.size()) / p.channels / p.sampleRate;
    }
    return p;
}

std::vector<float> decodeSound(const QString& path, int channels, int rate, int streamIndex)
{
    // -1 picks the first audio stream; any other value is an absolute stream index in the file.
    const QString map = streamIndex < 0 ? QStringLiteral("0:a:0") : QStringLiteral("0:%1").arg(streamIndex);
    // The sound is converted to the asked channels and rate as raw little-endian floats on
    // standard output.
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", path, "-map", map,
                                                          "-f", "f32le", "-acodec", "pcm_f32le", "-ac",
                                                          QString::number(channels), "-ar", QString::number(rate), "-"});
    // Integer division drops a trailing part of a float, so only whole samples are copied.
    std::vector<float> out(static_cast<size_t>(raw.size()) / sizeof(float));
    std::memcpy(out.data(), raw.constData(), out.size() * sizeof(float));
    return out;
}

float peak(const std::vector<float>& s)
{
    // Starts at 0, so an empty buffer gives 0.
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    return m;
}

double rms(const std::vector<float>& s, int channels, int rate, int ch, double from, double to)
{
    // a and b are sample-frame indices, with b clamped to the frames present. At 44100 Hz, 0.1 to
    // 0.9 s reads frames 4410 to 39690 of channel ch.
    const size_t a = static_cast<size_t>(from * rate), b = std::min(static_cast<size_t>(to * rate), s.size() / channels);
    // An empty or reversed range gives 0 instead of dividing by zero.
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        const double v = s[i * channels + ch];
        sum += v * v;
    }
    return std::sqrt(sum / double(b - a));
}

double dominantFrequency(const std::vector<float>& s, int channels, int rate, int ch, double from, double to)
{
    const size_t a = static_cast<size_t>(from * rate), b = std::min(static_cast<size_t>(to * rate), s.size() / channels);
    double best = 0, bestPower = -1;
    // Correlates the channel with a cosine and a sine at every 10 Hz from 100 to 2000 Hz and keeps
    // the frequency of greatest power. The strict comparison keeps the lower one on ties, so an
    // empty range gives 100.
    for (int f = 100; f <= 2000; f += 10) {
        double re = 0, im = 0;
        for (size_t i = a; i < b; ++i) {
            // Time comes from the absolute sample index, so the phase matches however far into the
            // buffer the range starts.
            const double t = double(i) / rate, v = s[i * channels + ch];
            re += v * std::cos(2 * M_PI * f * t);
            im += v * std::sin(2 * M_PI * f * t);
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

bool makeMarkedClip(const QString& path, const MarkedClip& c)
{
    // Three decimals keep times such as 0.039 exact in the filter text.
    auto num = [](double v) { return QString::number(v, 'f', 3); };
    // A 25 fps picture of the clip's colour, as long as pictureSeconds; drawbox filters are
    // appended per mark.
    QString picture = QStringLiteral("color=c=%1:size=%2x%3:rate=25:duration=%4")
                          .arg(QString::fromLatin1(c.colour))
                          .arg(c.width)
                          .arg(c.height)
                          .arg(num(c.pictureSeconds));
    QStringList beeps;
    for (double m : c.marks) {
        // One frame of white on the picture's own clock, a tenth of a second of tone on the sound's.
        const double p = m - c.pictureStart, s = m - c.soundStart;
        if (p >= 0 && p < c.pictureSeconds)
            picture += QStringLiteral(",drawbox=w=iw:h=ih:color=white:t=fill:enable='between(t,%1,%2)'")
                           .arg(num(p), num(p + 0.039));
        if (s >= 0 && s < c.soundSeconds)
            beeps << QStringLiteral("between(t,%1,%2)").arg(num(s), num(s + 0.1));
    }
    // -itsoffset shifts the picture input's stamps, so the picture begins pictureStart into the
    // file.
    QStringList args{"-itsoffset", num(c.pictureStart), "-f", "lavfi", "-i", picture};
    if (c.soundSeconds > 0) {
        // A 1000 Hz tone at half scale, gated by the sum of the beep windows; with no marks the
        // gate is the constant 0, so the stream is silence.
        const QString tone = QStringLiteral("0.5*sin(2*PI*1000*t)*(%1)").arg(beeps.isEmpty() ? "0" : beeps.join('+'));
        args << "-itsoffset" << num(c.soundStart) << "-f" << "lavfi" << "-i"
             << QStringLiteral("aevalsrc='%1|%1':s=48000:d=%2").arg(tone, num(c.soundSeconds));
    }
    // A transport stream (a camera's) keeps each stream's own start and length.
    const bool ts = path.endsWith(QLatin1String(".ts"));
    // A .ts output always uses libx264 pictures and mp2 sound; other containers use the clip's
    // codec and 16-bit PCM.
    args << "-c:v" << (ts ? QStringLiteral("libx264") : QString::fromLatin1(c.codec)) << "-pix_fmt"
         << QString::fromLatin1(c.pixelFormat);
    if (c.colourSpace)
        args << "-colorspace" << c.colourSpace << "-color_primaries" << c.colourSpace << "-color_trc" << c.colourSpace;
    if (c.soundSeconds > 0)
        args << "-c:a" << (ts ? "mp2" : "pcm_s16le");
    args << path;
    return ffmpeg(args);
}

namespace {

// The first stamp of a file's first stream of a type ("v" or "a") from the file's start, in
// seconds: what players take as the file's zero.
double streamStart(const QString& path, const char* type)
{
    const QJsonObject root = QJsonDocument::fromJson(
                                 run(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-select_streams", QStringLiteral("%1:0").arg(type), "-show_entries",
                                      "stream=start_time:format=start_time", "-of", "json", path}))
                                 .object();
    const QJsonArray streams = root.value("streams").toArray();
    if (streams.isEmpty())
        return 0;
    // A stream's start minus the container's start: a stream stamped 1.4 in a file whose format
    // starts at 1.4 begins at the file's zero. No such stream gives 0.
    return streams.first().toObject().value("start_time").toString().toDouble() -
           root.value("format").toObject().value("start_time").toString().toDouble();
}

double framesPerSecond(const Probe& p)
{
    const QStringList rate = p.frameRate.split('/');
    // "30000/1001" gives 29.97. The denominator is at least 1, so a bare "25" or an empty rate
    // gives 25 or 0 rather than a division by zero.
    return rate.value(0).toDouble() / std::max(rate.value(1).toDouble(), 1.0);
}

// The starts of the runs of true values, at the given step from start.
std::vector<double> runStarts(const std::vector<bool>& on, double start, double step)
{
    // With on = {F, T, T, F, T}, start 1 and step 0.04, the result is {1.04, 1.16}.
    std::vector<double> out;
    for (size_t i = 0; i < on.size(); ++i)
        if (on[i] && (i == 0 || !on[i - 1]))
            out.push_back(start + double(i) * step);
    return out;
}

}  // namespace

std::vector<double> flashTimes(const QString& path)
{
    const Probe p = probe(path);
    const double fps = framesPerSecond(p);
    // passthrough keeps every decoded picture, neither dropped nor repeated, so the n-th 16-byte
    // block is the n-th frame; each frame is shrunk to 4x4 grey.
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", path, "-map",
                                                          "0:v:0", "-vsync", "passthrough", "-vf",
                                                          "scale=4:4,format=gray", "-f", "rawvideo", "-"});
    std::vector<bool> white;
    for (qsizetype i = 0; i + 16 <= raw.size(); i += 16) {
        int sum = 0;
        for (int k = 0; k < 16; ++k)
            sum += static_cast<unsigned char>(raw[i + k]);
        // A frame counts as a flash when its mean grey is above 200.
        white.push_back(sum / 16 > 200);
    }
    // Frame times are the picture stream's start plus index over fps, which treats the rate as
    // constant.
    return runStarts(white, streamStart(path, "v"), 1.0 / fps);
}

std::vector<double> beepTimes(const QString& path)
{
    // 240 samples at 48000 Hz make 5 ms windows, the resolution of the beep times.
    constexpr int kRate = 48000, kStep = 240;  // 5 ms
    const std::vector<float> s = decodeSound(path, 1, kRate);
    std::vector<bool> loud;
    for (size_t i = 0; i + kStep <= s.size(); i += kStep) {
        double sum = 0;
        for (size_t k = i; k < i + kStep; ++k)
            sum += double(s[k]) * s[k];
        // A window is loud when its RMS is above 0.1; the half-scale beep sine of makeMarkedClip
        // is well above that, while silence is 0.
        loud.push_back(std::sqrt(sum / kStep) > 0.1);
    }
    return runStarts(loud, streamStart(path, "a"), double(kStep) / kRate);
}

TrackEnds trackEnds(const QString& path)
{
    const Probe p = probe(path);
    const double fps = framesPerSecond(p);
    TrackEnds e;
    if (p.frames > 0)
        e.picture = streamStart(path, "v") + p.frames / fps;
    if (p.sampleRate > 0)
        e.sound = streamStart(path, "a") + p.audioDuration;
    return e;
}

std::vector<int> rgbAt(const QString& path, double second)
{
    // -ss before -i seeks the input; crop=2:2 keeps the centre 2x2 in RGB, and the first three
    // bytes are the first of those pixels.
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {"-hide_banner", "-loglevel", "error", "-ss", QString::number(second), "-i", path,
                                "-frames:v", "1", "-vf", "crop=2:2,format=rgb24", "-f", "rawvideo", "-"});
    // A failed read or seek gives an empty result.
    if (raw.size() < 3)
        return {};
    return {static_cast<unsigned char>(raw[0]), static_cast<unsigned char>(raw[1]), static_cast<unsigned char>(raw[2])};
}

std::vector<unsigned char> grayFrameAt(const QString& path, double second, int& width, int& height)
{
    const Probe p = probe(path);
    // The size comes from probe, so callers can check the bytes against width * height.
    width = p.width;
    height = p.height;
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {"-hide_banner", "-loglevel", "error", "-ss", QString::number(second), "-i", path,
                                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return std::vector<unsigned char>(raw.begin(), raw.end());
}

}  // namespace joinmedia
