/*
 * Makes the test clips with the ffmpeg command-line tool and reads a script back through the media
 * input layer. testMedia builds the clips once per process, behind a lock file shared by all test
 * processes and a "complete" marker that tells a finished folder from an unfinished one. Tests
 * write a script with writeScript and pass its path to readScript, which registers the script
 * format, opens the source, selects the default video and audio streams and reads until read()
 * returns nonzero. Each picture is reduced to a Picture of luma and chroma counts, and audio is
 * appended sample by sample to one vector per channel.
 */
#include "AvsTestSupport.h"

#include "platform/avs/ScriptInput.h"
#include "platform/media/input/InputSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include "tests/support/TestPaths.h"

namespace avstest {

// Runs with the banner hidden, errors only, and -y to overwrite outputs; stdout and stderr are
// merged into one channel. Success needs a normal exit with code 0. After 60 s of waiting it
// returns false and leaves log untouched; otherwise each call replaces *log.
bool runFfmpeg(const QStringList& args, QString* log)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(60000))
        return false;
    if (log)
        *log = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Channel 0 is at 0.05 and channel 5 at 0.30.
double channelLevel(int index) { return 0.05 * (index + 1); }

namespace {

bool makeMedia(const QString& folder, QString& log)
{
    // geq sets frame N's luma to 2N; %1 is the length in seconds, so 4 s at 25 fps gives 100
    // frames with luma 0 to 198.
    const QString ramp = "color=c=black:s=160x120:r=25:d=%1,format=yuv420p,geq=lum='2*N':cb=128:cr=128";
    // One constant per channel, joined with '|' as aevalsrc takes them: n = 3 gives
    // "0.05|0.1|0.15".
    auto levels = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QString::number(channelLevel(i));
        return l.join('|');
    };
    // The && chain stops at the first failing run, and log then holds that run's output.
    bool ok = runFfmpeg({"-f", "lavfi", "-i", ramp.arg(4), "-f", "lavfi", "-i", "aevalsrc=0.25|0.5:s=48000:d=4", "-c:v",
                         "ffv1", "-c:a", "pcm_s16le", folder + "/ramp.mkv"}, &log) &&
              runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=2,format=yuv420p,geq=lum=200:cb=128:cr=128",
                         "-f", "lavfi", "-i", "aevalsrc=0.75|0.75:s=44100:d=1.5", "-c:v", "ffv1", "-c:a", "pcm_s16le",
                         folder + "/short.mkv"}, &log) &&
              runFfmpeg({"-f", "lavfi", "-i", ramp.arg(2), "-f", "lavfi", "-i",
                         "aevalsrc=" + levels(6) + ":s=48000:d=2:channel_layout=5.1", "-c:v", "ffv1", "-c:a", "pcm_s16le",
                         folder + "/movie51.mkv"}, &log);
    // The same picture and sound as ramp.mkv, but compressed with two B-frames and AAC, so reads
    // there pass through decoder delay.
    ok = ok && runFfmpeg({"-f", "lavfi", "-i", ramp.arg(4), "-f", "lavfi", "-i", "aevalsrc=0.25|0.5:s=48000:d=4",
                          "-c:v", "mpeg4", "-q:v", "2", "-bf", "2", "-c:a", "aac", folder + "/ramp.mp4"}, &log);
    // Each channel count is paired with an ffmpeg layout name, so chN.wav has exactly N channels.
    const std::pair<int, const char*> layouts[] = {{1, "mono"}, {3, "3.0"}, {4, "quad"}, {5, "5.0"}, {6, "5.1"}};
    for (const auto& [n, layout] : layouts)
        ok = ok && runFfmpeg({"-f", "lavfi", "-i", "aevalsrc=" + levels(n) + ":s=48000:d=2:channel_layout=" + layout,
                              "-c:a", "pcm_s16le", folder + QString("/ch%1.wav").arg(n)}, &log);
    return ok;
}

}  // namespace

// The static local runs the lambda only once per process; later calls return the same Media.
const Media& testMedia()
{
    // Made once per build into the test program's own folder and shared by its test
    // processes; a finished set is moved into place whole, so no process sees half of it.
    static Media m = [] {
        Media r;
        const QString base = testpaths::homeRoot();
        QDir().mkpath(base);
        r.folder = base + "/avs-test-media-2";  // a new number when makeMedia changes
        QLockFile lock(base + "/avs-test-media.lock");  // one process makes them, the others wait
        // A stale time of 0 keeps waiting processes from treating a long ffmpeg run as a stale
        // lock; lock() blocks until the lock is free. It is released when the lambda returns.
        lock.setStaleLockTime(0);
        lock.lock();
        // The marker is checked only after taking the lock, because another process may have
        // finished the folder while this one waited.
        if (!QFileInfo::exists(r.folder + "/complete")) {
            QTemporaryDir tmp(base + "/avs-test-media-XXXXXX");
            // On failure ok stays false with the ffmpeg output in log, and the QTemporaryDir
            // removes the half-made folder.
            if (!makeMedia(tmp.path(), r.log))
                return r;
            // The marker is written inside the temporary folder, so it arrives together with the
            // clips when the folder is renamed.
            QFile(tmp.path() + "/complete").open(QIODevice::WriteOnly);
            // If the rename fails, for example because another folder already holds the name, the
            // temporary copy is left to be removed.
            if (QDir().rename(tmp.path(), r.folder))
                tmp.setAutoRemove(false);
        }
        r.ramp = r.folder + "/ramp.mkv";
        r.shortClip = r.folder + "/short.mkv";
        r.movie51 = r.folder + "/movie51.mkv";
        r.compressed = r.folder + "/ramp.mp4";
        // ok is read from the marker, not from makeMedia, so it also holds when another process
        // made the folder.
        r.ok = QFileInfo::exists(r.folder + "/complete");
        return r;
    }();
    return m;
}

QString writeScript(const QString& folder, const QString& name, const QStringList& lines)
{
    const QString path = folder + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(lines.join("\r\n").toUtf8() + "\r\n");
    return path;
}

// Registration happens on every call, so callers need no setup before this.
ReadResult readScript(const QString& path)
{
    avs::registerScriptInput();
    ReadResult r;
    media::InputRequest req;
    req.url = path.toStdString();
    req.options.format = avs::kScriptFormat;
    // On an open failure openInputSource fills r.error and opened stays false.
    auto src = media::openInputSource(req, r.error);
    if (!src)
        return r;
    r.opened = true;
    const auto* v = src->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
    const auto* a = src->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
    if (a) {
        r.sampleRate = a->sampleRate;
        r.channels.resize(static_cast<size_t>(a->channels));
    }
    // -1 selects no stream of that kind.
    src->selectStreams(v ? v->index : -1, a ? a->index : -1);
    media::MediaFrame mf;
    // read() returns 0 for each frame; the first other code ends the loop and is kept in readCode.
    while ((r.readCode = src->read(mf)) == 0) {
        const AVFrame* f = mf.frame.get();
        if (mf.type == AVMEDIA_TYPE_VIDEO) {
            Picture p;
            p.width = f->width;
            p.height = f->height;
            p.pts = f->pts;
            p.lumaAt00 = f->data[0][0];
            double sum = 0;
            int n = 0;
            // The centre quarter spans rows h/4 to 3h/4 and the same share of columns: for 160x120
            // that is 80x60 = 4800 samples. Rows are stepped by linesize, not by width.
            for (int y = f->height / 4; y < f->height * 3 / 4; ++y)
                for (int x = f->width / 4; x < f->width * 3 / 4; ++x, ++n)
                    sum += f->data[0][y * f->linesize[0] + x];
            p.meanLuma = n ? sum / n : 0;
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < f->width; ++x)
                    p.bright += f->data[0][y * f->linesize[0] + x] > 200;
            // Plane 2 is read as a half-size Cr plane as in 4:2:0, rounded up: 160x120 gives 80x60
            // samples.
            for (int y = 0; y < (f->height + 1) / 2; ++y)
                for (int x = 0; x < (f->width + 1) / 2; ++x)
                    p.reddish += f->data[2][y * f->linesize[2] + x] > 180;
            r.pictures.push_back(p);
        } else {
            for (int c = 0; c < f->ch_layout.nb_channels; ++c) {
                // Samples are taken as planar float, with one extended_data plane per channel.
                const float* s = reinterpret_cast<const float*>(f->extended_data[c]);
                r.channels[static_cast<size_t>(c)].insert(r.channels[static_cast<size_t>(c)].end(), s, s + f->nb_samples);
            }
        }
    }
    // AVERROR_EOF is the normal end; any other code also keeps the source's error text.
    if (r.readCode != AVERROR_EOF)
        r.error = src->error();
    return r;
}

}  // namespace avstest
