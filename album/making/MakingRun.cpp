#include "album/making/MakingRun.h"

#include "album/listfiles/BackgroundListSave.h"
#include "album/making/FrameRenderer.h"
#include "album/making/OutputHook.h"
#include "album/making/RenderAhead.h"
#include "album/profiles/OutputOptions.h"
#include "album/render/audio/AudioSupply.h"
#include "album/render/lyrics/LyricOverlay.h"
#include "album/render/lyrics/LyricTimeline.h"
#include "album/render/overlays/Overlays.h"
#include "album/render/overlays/PictureComposition.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/MainThreadHandOff.h"
#include "platform/media/Encoder.h"
#include "platform/media/InputAdapters.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace album::making {

namespace {

QString dialogText(const char* key) { return albumText(QStringLiteral("Dialog"), QString::fromLatin1(key)); }
QString errorText(const QString& detail) { return dialogText("Error") + QStringLiteral(" : ") + detail; }

overlays::PictureEdits headerEdits(const QString& texts, const QString& images, const QString& edge, bool edgeOn)
{
    overlays::PictureEdits e;
    e.AddTexts = texts;
    e.hasAddText = overlays::hasEnabledEntry(texts);
    e.AddImages = images;
    e.hasAddImage = overlays::hasEnabledEntry(images);
    e.AddEdgeImage = edge;
    e.EnableEdge = edgeOn;
    return e;
}

int positiveOr(const QString& text, int fallback, int most)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 && v <= most ? v : fallback;
}

}  // namespace

// The run's own objects, made by prepare() and used by the encoder's threads while it runs.
struct MakingRun::Engine {
    Engine(const LyricStyleSettings& lrc, const LyricStyleSettings& ksc)
        : styles(lrc, ksc), lyrics(styles)
    {
    }
    lyrics::LyricStyleStore styles;
    lyrics::LyricOverlay lyrics;
    lyrics::MusicClockOrigin clock;
    std::unique_ptr<FrameRenderer> renderer;
    std::unique_ptr<RenderAhead> ahead;  // draws the renderer's frames ahead of the encoder
    std::unique_ptr<MediaAudioDecoder> decoder;
    std::unique_ptr<AudioSupply> supply;
    std::unique_ptr<OutputHook> hook;
    media::TFrameInputAdapter fia;
    media::TWaveInputAdapter wia;
    media::TFFEncoder encoder;  // declared last: stopped and freed before what it reads
    QElapsedTimer ticks;
};

MakingRun::MakingRun(QObject* parent) : QObject(parent) {}

MakingRun::~MakingRun()
{
    if (!e_)
        return;
    // No event of the encoder reaches a run that is going away.
    QObject::disconnect(&e_->encoder, nullptr, this, nullptr);
    if (e_->encoder.Working())
        e_->encoder.Stop(true);
}

MakingPrepared MakingRun::fail(const QString& logLine, const QString& message)
{
    if (!logLine.isEmpty())
        log_ << logLine;
    MakingPrepared p;
    p.message = message;
    return p;
}

MakingPrepared MakingRun::prepare(const MakingJob& job)
{
    if (started_ || (e_ && e_->encoder.Working()))
        return fail({}, QStringLiteral("A video is being made already."));
    MakingPrepared done;
    if (job.outputMode == ModeCancelled) {
        done.cancelled = true;
        return done;
    }
    media::registerAdapterInputs();

    // The job table and its totals, from the checked items.
    table_ = JobTable();
    JobTotals totals;
    GetPictruePara(table_, job.pictures, job.pictureDelayTime, job.transitionDelayTime, totals);
    GetMusicPara(table_, job.music, totals);

    OutputOptionsRecord record;
    OutputFields fields = SetOutputOptions(record, job.profileLine);

    const FrameSizePlan size = planFrameSize({fields.LFrameSize, QSize(totals.ImageWidth, totals.ImageHeight),
                                              job.screen, totals.PicCount, FrameSizeIsFixed(record, fields)});
    if (!size.ok)
        return fail({}, size.problem);

    LengthInputs li;
    li.outputMode = job.outputMode;
    li.picCount = totals.PicCount;
    li.videoDuration = totals.VideoDuration;
    li.audioDuration = totals.AudioDuration;
    li.pictureDelayTime = job.pictureDelayTime;
    li.transitionDelayTime = job.transitionDelayTime;
    const LengthPlan length = planLength(li);
    if (!length.ok) {
        MakingPrepared p = fail({}, length.problem);
        p.cancelled = length.problem.isEmpty();
        return p;
    }
    if (length.delaysChanged) {
        const QString shown = QString::asprintf("%.1f", length.pictureDelayTime / 1000000.0);
        for (int r = 0; r < totals.PicCount; ++r)
            table_.setCell(3, r, shown);
    }

    const AlbumExtras& x = job.extras;
    const int64_t headerDuration = x.HeaderEnabled ? std::max<int64_t>(0, x.HeaderDuration) : 0;
    const int64_t trailerDuration = x.TrailerEnabled ? std::max<int64_t>(0, x.TrailerDuration) : 0;
    const int64_t audioStartOffset = x.HeaderEnabled ? x.AudioStartOffset : 0;

    MakingFigures f;
    f.frameWidth = size.width;
    f.frameHeight = size.height;
    f.fitMode = size.fitMode;
    f.frameRate = frameRateOf(fields.LFrameRate);
    f.pictureDelayTime = length.pictureDelayTime;
    f.transitionDelayTime = length.transitionDelayTime;
    f.pictureRepeats = repeatsFor(length.pictureDelayTime, f.frameRate);
    f.effectRepeats = repeatsFor(length.transitionDelayTime, f.frameRate);
    f.vrTimes = length.vrTimes;
    f.arTimes = length.arTimes;
    f.loopMusic = length.loopMusic;
    f.outputDuration = length.outputDuration;
    f.timeLength = length.timeLength + headerDuration + audioStartOffset + trailerDuration;
    f.picCount = totals.PicCount;
    f.musicCount = totals.MusicCount;
    f.sampleRate = positiveOr(fields.LAudioSampleRate, 44100, 384000);
    f.channels = positiveOr(fields.LAudioChannels, 2, 8);
    fields.LFrameSize = size.text;

    // The first song must be there: a run never drops it silently.
    const QString firstSong = totals.MusicCount > 0 ? table_.cell(8, 0) : QString();
    if (!firstSong.isEmpty() && !QFileInfo(firstSong).isFile())
        return fail(QStringLiteral("***Music file not found: ") + firstSong,
                    errorText(dialogText("NoAudioFile")) + QLatin1Char('\n') + firstSong);

    auto e = std::make_unique<Engine>(job.lrcStyle, job.kscStyle);
    media::TFFEncoder& enc = e->encoder;
    enc.ClearTasks();
    // Frames are drawn off the main thread, a few ahead of the encoder (RenderAhead): the
    // renderer is the run's own, and the windows stay responsive while a long album is made.
    e->fia.TriggerEventInMainThread = false;

    // Video: the renderer through the frame input.
    const QString rate = fields.LFrameRate.trimmed().isEmpty() ? QString::number(f.frameRate) : fields.LFrameRate.trimmed();
    f.inputOptions = QStringLiteral("-f frameinput -re -input_type canvas -pix_fmt bgra -r ") + rate +
                     QStringLiteral(" -s ") + size.text;
    media::TInputOptions vin;
    vin.Options = f.inputOptions.toStdString();
    const int task = enc.AddTask(QString::number(e->fia.Handle()), vin);
    if (task < 0)
        return fail(QStringLiteral("***File open error: ") + enc.LastErrMsg(), dialogText("FileError"));

    // Audio: the music through the wave input, every song at one rate and channel count.
    std::vector<MusicRow> rows;
    QList<lyrics::LyricMusicItem> lyricItems;
    for (const TMyRec& m : job.music) {
        if (!m.checked())
            continue;
        lyrics::LyricMusicItem li2;
        li2.musicDuration = m.MusicDuration;
        li2.lrcFileName = m.LrcFileName;
        li2.lrcDelayTime = m.LrcDelayTime;
        lyricItems << li2;
    }
    lyrics::LyricTimelineBuild lyricBuild = lyrics::buildLyricTimeline(lyricItems);
    for (const QString& problem : lyricBuild.problems)
        log_ << problem;
    for (int r = 0; r < totals.MusicCount; ++r) {
        MusicRow row;
        row.file = table_.cell(8, r);
        row.preDuration = r < lyricBuild.preMusicDurations.size() ? lyricBuild.preMusicDurations[r] : 0;
        row.lyricStyle = table_.cell(13, r);
        table_.setCell(12, r, QString::number(row.preDuration));
        rows.push_back(row);
    }
    AudioSupplySettings as;
    as.outputDuration = length.outputDuration;
    as.loopMusic = length.loopMusic;
    as.headerEnabled = x.HeaderEnabled;
    as.headerDuration = headerDuration;
    as.trailerEnabled = x.TrailerEnabled;
    as.trailerDuration = trailerDuration;
    as.audioStartOffset = audioStartOffset;
    e->decoder = std::make_unique<MediaAudioDecoder>(f.sampleRate, f.channels);
    e->supply = std::make_unique<AudioSupply>(*e->decoder, rows, as);
    e->supply->setClockOrigin(&e->clock);
    if (!rows.empty()) {
        if (!e->supply->start()) {
            const QString why = e->supply->failure() ? e->supply->failure()->message : QString();
            return fail(why, errorText(dialogText("NoAudioFile")) + QLatin1Char('\n') + firstSong +
                                 (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        }
        f.audioOptions = QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(f.sampleRate).arg(f.channels);
        media::TInputOptions ain;
        ain.Options = f.audioOptions.toStdString();
        if (enc.AddInput(task, QString::number(e->wia.Handle()), ain) < 0) {
            const QString last = enc.LastErrMsg();
            enc.RemoveTask(task);
            return fail(QStringLiteral("***File open error: ") + last, errorText(last));
        }
    }

    // Output: the profile's options for the whole length.
    OptionTextInputs oi;
    oi.timeLength = f.timeLength;
    oi.fitMode = f.fitMode;
    oi.frameWidth = f.frameWidth;
    oi.frameHeight = f.frameHeight;
    oi.ImageWidth = totals.ImageWidth;
    oi.ImageHeight = totals.ImageHeight;
    oi.OrgImageWidth = totals.OrgImageWidth;
    oi.OrgImageHeight = totals.OrgImageHeight;
    oi.CPUCount = std::max(1, job.cpuCount);
    const OptionTextResult optionText = AppendOutputOptionText(record, fields, oi);
    f.outputOptions = QString::fromUtf8(record.Options);
    media::TOutputOptions out;
    out.Options = record.Options.toStdString();
    out.VideoOutputHook = true;
    out.VideoHookBitsPixel = 32;
    if (enc.SetOutput(task, job.outputFile, out) < 0) {
        const QString last = enc.LastErrMsg();
        enc.RemoveTask(task);
        return fail(QStringLiteral("***Cannot do convert, error: ") + last, errorText(last));
    }
    log_ << QStringLiteral("***Can do convert.");

    // The pictures of the run at the frame size.
    const QSize frame(f.frameWidth, f.frameHeight);
    RendererSetup rs;
    rs.frame = frame;
    for (int r = 0; r < totals.PicCount; ++r) {
        RendererPicture pic;
        pic.file = table_.cell(0, r);
        pic.transition = table_.pictureNumber(1, r, totals.PicCount);
        pic.motion.PushPullLen = table_.pictureNumber(14, r, totals.PicCount);
        pic.motion.LenDirection = table_.pictureNumber(15, r, totals.PicCount);
        rs.pictures << pic;
    }
    rs.sequence.vrTimes = f.vrTimes;
    rs.sequence.pictureRepeats = f.pictureRepeats;
    rs.sequence.effectRepeats = f.effectRepeats;
    rs.sequence.timeLength = f.timeLength;
    rs.sequence.headerEnabled = x.HeaderEnabled;
    rs.sequence.headerDuration = headerDuration;
    rs.sequence.trailerEnabled = x.TrailerEnabled;
    rs.sequence.trailerDuration = trailerDuration;
    rs.tensile = job.tensile;
    rs.stretchForAspect = optionText.StretchForAspect;
    if (x.HeaderEnabled)
        LoadImage(x.HeaderFile, rs.header, frame.width(), frame.height(),
                  overlays::headerTrailerOverlays(
                      headerEdits(x.HeaderAddTexts, x.HeaderAddImages, x.HeaderEdgeImage, x.HeaderEnableEdge)));
    if (x.TrailerEnabled)
        LoadImage(x.TrailerFile, rs.trailer, frame.width(), frame.height(),
                  overlays::headerTrailerOverlays(
                      headerEdits(x.TrailerAddTexts, x.TrailerAddImages, x.TrailerEdgeImage, x.TrailerEnableEdge)));
    rs.sequence.backgroundEnabled =
        x.BackgroundEnabled && LoadBGImage(x.BackgroundFile, frame.width(), frame.height(), rs.background);
    e->renderer = std::make_unique<FrameRenderer>(std::move(rs));
    AVRational inputRate{f.frameRate, 1};
    if (av_parse_video_rate(&inputRate, rate.toLatin1().constData()) < 0 || inputRate.num <= 0 || inputRate.den <= 0)
        inputRate = AVRational{f.frameRate, 1};
    e->ahead = std::make_unique<RenderAhead>(*e->renderer, inputRate.num, inputRate.den);

    // The hook: album frame and lyrics.
    e->clock.reset();
    e->lyrics.publish(lyricBuild.timeline);
    if (totals.MusicCount > 0) {
        const QString problem = e->styles.SetLrcProperty(table_.cell(13, 0));
        if (!problem.isEmpty())
            log_ << problem;
    }
    RenderAhead* ahead = e->ahead.get();
    e->hook = std::make_unique<OutputHook>(e->lyrics, e->clock, [ahead] { return ahead->trailerShowing(); });
    HookSnapshot hs;
    hs.headerDuration = headerDuration;
    hs.audioStartOffset = audioStartOffset;
    if (x.FrameImageEnabled)
        hs.frameImage = LoadFrameImage(x.FrameImageFile);
    e->hook->publish(std::move(hs), frame);

    // Callbacks: every one on an encoder thread, none lets an exception out but the
    // frame input's, which fails the task with its text.
    e->fia.OnReadFrameCanvas = [ahead](QImage& canvas, const media::TFrameInfo& info) {
        return ahead->read(canvas, info.FrameNumber, info.TimeStamp);
    };
    AudioSupply* supply = e->supply.get();
    lyrics::LyricStyleStore* styles = &e->styles;
    supply->onStyleChanged = [styles](const QString& style) { styles->SetLrcProperty(style); };
    supply->onFailure = [this](const AudioFailure& failure) {
        common::postToMainThread(this, [this, failure] { audioFailed(failure.file, failure.message); });
    };
    e->wia.OnReadWaveData = [supply](uint8_t* data, const media::TInputWaveInfo& info) {
        try {
            return supply->readWaveData(data, info.FrameSize, info.TimeStamp);
        } catch (...) {
            return -1;
        }
    };
    OutputHook* hook = e->hook.get();
    enc.OnVideoOutputHook = [hook](media::TFFEncoder*, media::THookInfo& info) {
        if (!info.Bitmap)
            return;
        if (hook->idle()) {
            // No album frame and no lyrics: every frame passes unchanged.
            info.StopHook = true;
            info.Update = false;
            return;
        }
        try {
            hook->draw(*info.Bitmap, info.PTS);
        } catch (...) {
            // A frame without its overlay is better than a failed video.
        }
    };
    enc.ThreadPriority = 2;  // below the windows
    connect(&enc, &media::TFFEncoder::OnProgress, this,
            [this](media::TFFEncoder*, const media::TProgressInfo& info) { onProgress(info); });
    connect(&enc, &media::TFFEncoder::OnTerminate, this,
            [this](media::TFFEncoder*, const media::TTerminateInfo& info) { onTerminate(info); });

    e_ = std::move(e);
    figures_ = f;
    outputFile_ = job.outputFile;
    userStop_ = false;
    failure_.clear();
    elapsed_ = ElapsedClock();
    setProgress([&](MakingProgress& p) {
        p = MakingProgress();
        p.state = MakingState::Prepared;
        p.timeLength = f.timeLength;
        p.timePair = QStringLiteral("00:00 / 00:00");
    });
    done.ok = true;
    return done;
}

void MakingRun::setPreview(std::shared_ptr<media::PreviewSink> sink, bool on)
{
    if (!e_ || started_)
        return;
    e_->encoder.Preview = on;
    if (media::TEncoderTask* t = e_->encoder.Task(0))
        t->Previewer = std::move(sink);
}

bool MakingRun::start()
{
    if (!e_ || started_)
        return false;
    started_ = true;
    e_->ticks.start();
    if (!e_->encoder.Start(1)) {
        failure_ = errorText(e_->encoder.LastErrMsg());
        log_ << QStringLiteral("***") + e_->encoder.LastErrMsg();
        started_ = false;
        e_.reset();  // prepared for nothing now: a new run is prepared afresh
        MakingOutcome o;
        o.outputFile = outputFile_;
        o.message = failure_;
        setProgress([](MakingProgress& p) { p.state = MakingState::Ended; });
        // Told like every other end, after the caller's own event has returned.
        QMetaObject::invokeMethod(this, [this, o] { emit finished(o); }, Qt::QueuedConnection);
        return false;
    }
    setProgress([](MakingProgress& p) { p.state = MakingState::Running; });
    return true;
}

void MakingRun::pause()
{
    if (!running() || e_->encoder.Paused())
        return;
    e_->encoder.Pause();
    setProgress([](MakingProgress& p) { p.state = MakingState::Paused; });
}

void MakingRun::resume()
{
    if (!running() || !e_->encoder.Paused())
        return;
    e_->encoder.Resume();
    setProgress([](MakingProgress& p) { p.state = MakingState::Running; });
}

bool MakingRun::paused() const { return e_ && e_->encoder.Paused(); }

bool MakingRun::running() const { return e_ && started_ && e_->encoder.Working(); }

void MakingRun::stop(bool wait)
{
    if (!running())
        return;
    userStop_ = true;
    e_->encoder.Stop(wait);
}

MakingProgress MakingRun::progress() const
{
    std::lock_guard lock(progressMutex_);
    return progress_;
}

void MakingRun::setProgress(const std::function<void(MakingProgress&)>& change)
{
    {
        std::lock_guard lock(progressMutex_);
        change(progress_);
    }
    emit progressChanged();
}

void MakingRun::onProgress(const media::TProgressInfo& info)
{
    elapsed_.tick(e_->ticks.elapsed());
    const int64_t total = figures_.timeLength > 0 ? figures_.timeLength : info.TotalDuration;
    double percent = total > 0 ? 100.0 * double(info.CurrentDuration) / double(total) : 0;
    percent = std::clamp(percent, 0.0, 100.0);
    const int64_t elapsedMs = elapsed_.elapsedMs;
    setProgress([&](MakingProgress& p) {
        p.converting = true;
        p.percent = percent;
        p.gauge = int(std::trunc(percent));
        p.currentDuration = info.CurrentDuration;
        p.currentSize = info.CurrentSize;
        p.elapsedMs = elapsedMs;
        p.timePair = FormatProgressPair(figures_.timeLength, info.CurrentDuration, elapsedMs / 1000);
    });
}

void MakingRun::audioFailed(const QString& file, const QString& text)
{
    log_ << text;
    if (failure_.isEmpty())
        failure_ = errorText(file + QStringLiteral(": ") + text);
    if (e_ && e_->encoder.Working())
        e_->encoder.Stop(false);
}

void MakingRun::onTerminate(const media::TTerminateInfo& info)
{
    if (info.TaskIndex >= 0) {
        if (info.Exception && failure_.isEmpty())
            failure_ = info.ExceptionMsg;
        if (!info.Finished && failure_.isEmpty() && !userStop_)
            failure_ = info.ExceptionMsg.isEmpty() ? errorText(e_->encoder.LastErrMsg()) : info.ExceptionMsg;
        return;
    }
    if (info.Exception && failure_.isEmpty())
        failure_ = info.ExceptionMsg;
    // The supply's thread has ended: its failure can be read now.
    if (e_ && e_->supply && e_->supply->failure() && failure_.isEmpty()) {
        const AudioFailure a = *e_->supply->failure();
        failure_ = errorText(a.file + QStringLiteral(": ") + a.message);
    }
    MakingOutcome o;
    o.outputFile = outputFile_;
    o.userStopped = userStop_;
    o.succeeded = !userStop_ && failure_.isEmpty();
    o.message = userStop_ ? QString() : failure_;
    if (!failure_.isEmpty())
        log_ << QStringLiteral("***") + failure_;
    setProgress([](MakingProgress& p) {
        p.state = MakingState::Ended;
        p.converting = false;
    });
    started_ = false;
    emit finished(o);
}

void markRunStart(const AlbumSettings& settings, AlbumOptions& options, BackgroundListSave& save,
                  const QList<TMyRec>& pictures, const QList<TMyRec>& music, const AlbumExtras& extras,
                  const QString& pictureListFile, const QString& musicListFile)
{
    options.NonNormalExit = true;
    if (pictures.isEmpty() && music.isEmpty())
        return;
    settings.SaveOptionsToINI(QStringLiteral("NonNormalExit"), 1);
    save.start(pictures, music, extras, pictureListFile, musicListFile);
}

}  // namespace album::making
