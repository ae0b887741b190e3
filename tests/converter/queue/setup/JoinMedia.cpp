#include "tests/converter/queue/setup/JoinMedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <cstring>

namespace joinmedia {

namespace {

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
    run(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, &ok);
    return ok;
}

bool makeClip(const QString& path, int width, int height, const QString& rate, double seconds, int channels,
              int sampleRate, double toneHz)
{
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("color=c=0x606060:size=%1x%2:rate=%3").arg(width).arg(height).arg(rate)};
    if (channels > 0) {
        QStringList exprs;
        for (int c = 0; c < channels; ++c)
            exprs << QStringLiteral("sin(2*PI*%1*t)").arg(toneHz);
        args << "-f" << "lavfi" << "-i"
             << QStringLiteral("aevalsrc=%1:s=%2").arg(exprs.join(QLatin1Char('|'))).arg(sampleRate);
    }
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
    p.duration = root.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : root.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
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
        p.audioDuration = double(s.size()) / p.channels / p.sampleRate;
    }
    return p;
}

std::vector<float> decodeSound(const QString& path, int channels, int rate, int streamIndex)
{
    const QString map = streamIndex < 0 ? QStringLiteral("0:a:0") : QStringLiteral("0:%1").arg(streamIndex);
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", path, "-map", map,
                                                          "-f", "f32le", "-acodec", "pcm_f32le", "-ac",
                                                          QString::number(channels), "-ar", QString::number(rate), "-"});
    std::vector<float> out(static_cast<size_t>(raw.size()) / sizeof(float));
    std::memcpy(out.data(), raw.constData(), out.size() * sizeof(float));
    return out;
}

float peak(const std::vector<float>& s)
{
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    return m;
}

double rms(const std::vector<float>& s, int channels, int rate, int ch, double from, double to)
{
    const size_t a = static_cast<size_t>(from * rate), b = std::min(static_cast<size_t>(to * rate), s.size() / channels);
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
    for (int f = 100; f <= 2000; f += 10) {
        double re = 0, im = 0;
        for (size_t i = a; i < b; ++i) {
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

std::vector<unsigned char> grayFrameAt(const QString& path, double second, int& width, int& height)
{
    const Probe p = probe(path);
    width = p.width;
    height = p.height;
    const QByteArray raw = run(QStringLiteral("ffmpeg"),
                               {"-hide_banner", "-loglevel", "error", "-ss", QString::number(second), "-i", path,
                                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return std::vector<unsigned char>(raw.begin(), raw.end());
}

}  // namespace joinmedia
