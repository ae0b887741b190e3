#include "album/making/MakingRun.h"

#include "album/listfiles/AlbumTimeLine.h"
#include "album/listfiles/BackgroundListSave.h"
#include "album/lists/MusicFacts.h"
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
#include "common/FileNameBytes.h"
#include "common/MainThreadHandOff.h"
#include "common/UnfinishedOutput.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/media/input/InputAdapters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QLocale>
#include <chrono>
#include <cmath>

namespace album::making {

namespace {

QString dialogText(const char* key) { return albumText(QStringLiteral("Dialog"), QString::fromLatin1(key)); }
QString makingText(const char* key) { return albumText(QStringLiteral("Making"), QString::fromLatin1(key)); }

// A failure as the user reads it: "Error : " and the interface text, then what it is about,
// then the engine's own words.
QString failureText(const char* key, const QString& subject, const QString& detail = {},
                    const common::FormatArgs& args = {})
{
    QString text = dialogText("Error") + QStringLiteral(" : ") +
                   albumTexts().format(QStringLiteral("Making"), QString::fromLatin1(key), args);
    if (!subject.isEmpty())
        text += QLatin1Char('\n') + subject;
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    return text;
}

// Whether a file can be made in the output file's folder; the system's words when not. A
// read-only disk and missing rights show here, before anything is encoded.
QString outputFolderProblem(const QString& outputFile)
{
    const QString folder = QFileInfo(outputFile).absolutePath();
    QTemporaryFile probe(folder + QStringLiteral("/.vexapro-XXXXXX"));
    if (!probe.open())
        return probe.errorString().isEmpty() ? folder : probe.errorString();
    return {};
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    std::unique_ptr<RenderAhead> ahead;  // draws the renderer's frames ahead of the encoder
    std::unique_ptr<MediaAudioDecoder> decoder;
    std::unique_ptr<AudioSupply> supply;
    std::unique_ptr<OutputHook> hook;
    media::TFrameInputAdapter fia;
    media::TWaveInputAdapter wia;
    media::TFFEncoder encoder;  // declared last: stopped and freed before what it reads
    std::mutex pictureMutex;
    // Guarded by pictureMutex: the first picture that could not be read, and the reader's words.
    QString pictureFailure;
    QString pictureFailureDetail;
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
    // Cut off before its end: what it wrote goes.
    if (started_)
        common::RemoveUnfinishedFile(unfinishedFile_);
}

MakingPrepared MakingRun::fail(const QString& logLine, const QString& message)
{
    if (!logLine.isEmpty())
        log_ << logLine;
    MakingPrepared p;
    p.message = message;
    return p;
}

// What prepare() builds up, step by step; handed to the run when every step has passed.
struct MakingRun::Setup {
    const MakingJob& job;
    JobTable table;
    JobTotals totals;
    OutputOptionsRecord record;
    OutputFields fields;
    FrameSizePlan size;
    LengthPlan length;
    MakingFigures f;
    int64_t headerDuration = 0, trailerDuration = 0, audioStartOffset = 0;
    lyrics::LyricTimelineBuild lyricBuild;
    std::unique_ptr<Engine> e;
    int task = -1;
    bool stretchForAspect = false;
    QString discAspect;  // a disc's display aspect; the frames are drawn at it
    QSize drawn;         // the size the frames are drawn at
    MakingPrepared result;  // the failure, when a step returns false
    QString unfinishedFile;  // what the encoder writes until the video is finished
};

MakingPrepared MakingRun::prepare(const MakingJob& job)
{
    if (running())
        return fail({}, failureText("Running", {}));
    if (job.outputMode == ModeCancelled) {
        MakingPrepared cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    media::registerAdapterInputs();
    Setup s{job};
    const bool ok = fillTable(s) && checkSources(s) && planFigures(s) && addVideoInput(s) && addAudioInput(s) && setOutput(s);
    if (!ok)
        return s.result;
    buildRenderer(s);
    buildHook(s);
    connectEngine(s);
    adopt(s);
    MakingPrepared done;
    done.ok = true;
    return done;
}

bool MakingRun::failStep(Setup& s, const QString& logLine, const QString& message, bool cancelled)
{
    if (s.e && s.task >= 0)
        s.e->encoder.RemoveTask(s.task);
    s.result = fail(logLine, message);
    s.result.cancelled = cancelled;
    return false;
}

// The job table and its totals, from the checked items.
bool MakingRun::fillTable(Setup& s)
{
    GetPictruePara(s.table, s.job.pictures, s.job.pictureDelayTime, s.job.transitionDelayTime, s.totals);
    GetMusicPara(s.table, s.job.music, s.totals);
    s.fields = SetOutputOptions(s.record, s.job.profileLine);
    s.discAspect = DiscDisplayAspect(s.record, s.job.profileLine);
    return true;
}

// What the run reads and writes, checked before anything is encoded: every ticked song is
// opened again (one message names all that fail), and the output folder takes a file.
bool MakingRun::checkSources(Setup& s)
{
    const QList<SongProblem> songs = checkSongs(s.job.music);
    if (!songs.isEmpty()) {
        QStringList lines;
        for (const SongProblem& p : songs) {
            lines << p.file + QStringLiteral(" (") + p.detail + QLatin1Char(')');
            log_ << QStringLiteral("***Music file cannot be read: ") + p.file + QStringLiteral(": ") + p.detail;
        }
        return failStep(s, {}, failureText("SongsUnreadable", lines.join(QLatin1Char('\n'))));
    }
    const QString folder = outputFolderProblem(s.job.outputFile);
    if (!folder.isEmpty())
        return failStep(s, QStringLiteral("***Output folder: ") + folder,
                        failureText("FolderNotWritable", QFileInfo(s.job.outputFile).absolutePath(), folder));
    return true;
}

// Frame size, length policy and the figures the windows show.
bool MakingRun::planFigures(Setup& s)
{
    const JobTotals& t = s.totals;
    s.size = planFrameSize({s.fields.LFrameSize, QSize(t.ImageWidth, t.ImageHeight), s.job.screen, t.PicCount,
                            FrameSizeIsFixed(s.record, s.fields)});
    if (!s.size.ok)
        return failStep(s, {}, s.size.problem);

    // The header, the pictures and the trailer one after the other; the pictures are weighed
    // against the music heard with them.
    const AlbumTimeLine line = albumTimeLine(s.job.extras);
    LengthInputs li;
    li.outputMode = s.job.outputMode;
    li.picCount = t.PicCount;
    li.videoDuration = t.VideoDuration;
    li.audioDuration = line.musicWithPictures(t.AudioDuration);
    li.pictureDelayTime = s.job.pictureDelayTime;
    li.transitionDelayTime = s.job.transitionDelayTime;
    s.length = planLength(li);
    if (!s.length.ok)
        return failStep(s, {}, s.length.problem, s.length.problem.isEmpty());
    if (s.length.delaysChanged)
        for (JobPicture& p : s.table.pictures)
            p.displayTime = int64_t(std::llround(s.length.pictureDelayTime));

    s.headerDuration = line.header;
    s.trailerDuration = line.trailer;
    s.audioStartOffset = line.musicBegins - line.header;

    MakingFigures& f = s.f;
    f.frameWidth = s.size.width;
    f.frameHeight = s.size.height;
    f.fitMode = s.size.fitMode;
    f.rate = frameRateFraction(s.fields.LFrameRate);
    f.pictureDelayTime = s.length.pictureDelayTime;
    f.transitionDelayTime = s.length.transitionDelayTime;
    f.vrTimes = s.length.vrTimes;
    f.arTimes = s.length.arTimes;
    f.loopMusic = s.length.loopMusic;
    f.outputDuration = s.length.outputDuration;
    f.timeLength = line.videoLength(s.length.timeLength);
    f.picCount = t.PicCount;
    f.musicCount = t.MusicCount;
    f.sampleRate = positiveOr(s.fields.LAudioSampleRate, 44100, 384000);
    f.channels = positiveOr(s.fields.LAudioChannels, 2, 8);
    s.fields.LFrameSize = s.size.text;
    return true;
}

// Video: the renderer's frames through the frame input, drawn off the main thread a few
// ahead of the encoder (RenderAhead), so the windows stay responsive.
bool MakingRun::addVideoInput(Setup& s)
{
    s.e = std::make_unique<Engine>(s.job.lrcStyle, s.job.kscStyle);
    media::TFFEncoder& enc = s.e->encoder;
    enc.ClearTasks();
    s.e->fia.TriggerEventInMainThread = false;
    s.drawn = drawingSize(QSize(s.size.width, s.size.height), s.discAspect);
    s.f.seenWidth = s.drawn.width();
    s.f.seenHeight = s.drawn.height();
    s.f.inputOptions = QStringLiteral("-f frameinput -re -input_type canvas -pix_fmt bgra -r ") + s.f.rate.text() +
                       QStringLiteral(" -s %1*%2").arg(s.drawn.width()).arg(s.drawn.height());
    media::TInputOptions vin;
    vin.Options = s.f.inputOptions.toStdString();
    s.task = enc.AddTask(QString::number(s.e->fia.Handle()), vin);
    if (s.task < 0)
        return failStep(s, QStringLiteral("***File open error: ") + enc.LastErrMsg(),
                        failureText("MakeFailed", {}, enc.LastErrMsg()));
    return true;
}

// Audio: every song through the wave input at one rate and channel count; the lyric timeline
// gives each song the summed length of the songs before it.
bool MakingRun::addAudioInput(Setup& s)
{
    QList<lyrics::LyricMusicItem> lyricItems;
    for (const TMyRec& m : s.job.music) {
        if (!m.checked())
            continue;
        lyrics::LyricMusicItem item;
        item.musicDuration = m.MusicDuration;
        item.lrcFileName = m.LrcFileName;
        item.lrcDelayTime = m.LrcDelayTime;
        lyricItems << item;
    }
    s.lyricBuild = lyrics::buildLyricTimeline(lyricItems);
    for (const QString& problem : s.lyricBuild.problems)
        log_ << problem;
    std::vector<MusicRow> rows;
    for (int r = 0; r < s.table.songs.size(); ++r) {
        JobSong& song = s.table.songs[r];
        song.preDuration = r < s.lyricBuild.preMusicDurations.size() ? s.lyricBuild.preMusicDurations[r] : 0;
        rows.push_back(MusicRow{song.file, song.preDuration, song.lyricStyle, song.duration});
    }

    AudioSupplySettings as;
    as.outputDuration = s.length.outputDuration;
    as.loopMusic = s.length.loopMusic;
    as.headerEnabled = s.job.extras.HeaderEnabled;
    as.headerDuration = s.headerDuration;
    as.trailerEnabled = s.job.extras.TrailerEnabled;
    as.trailerDuration = s.trailerDuration;
    as.audioStartOffset = s.audioStartOffset;
    as.videoLength = s.f.timeLength;
    as.sampleRate = s.f.sampleRate;
    as.channels = s.f.channels;
    Engine& e = *s.e;
    e.decoder = std::make_unique<MediaAudioDecoder>(s.f.sampleRate, s.f.channels);
    e.supply = std::make_unique<AudioSupply>(*e.decoder, rows, as);
    e.supply->setClockOrigin(&e.clock);
    if (rows.empty())
        return true;
    if (!e.supply->start()) {
        const QString why = e.supply->failure() ? e.supply->failure()->message : QString();
        return failStep(s, why, failureText("SongsUnreadable", rows.front().file, why));
    }
    s.f.audioOptions = QStringLiteral("-f waveinput -ar %1 -ac %2 -sample_fmt s16").arg(s.f.sampleRate).arg(s.f.channels);
    media::TInputOptions ain;
    ain.Options = s.f.audioOptions.toStdString();
    if (e.encoder.AddInput(s.task, QString::number(e.wia.Handle()), ain) < 0) {
        const QString last = e.encoder.LastErrMsg();
        return failStep(s, QStringLiteral("***File open error: ") + last, failureText("MakeFailed", {}, last));
    }
    return true;
}

// Output: the profile's options for the whole length.
bool MakingRun::setOutput(Setup& s)
{
    OptionTextInputs oi;
    oi.timeLength = s.f.timeLength;
    oi.fitMode = s.f.fitMode;
    oi.frameWidth = s.f.frameWidth;
    oi.frameHeight = s.f.frameHeight;
    oi.ImageWidth = s.totals.ImageWidth;
    oi.ImageHeight = s.totals.ImageHeight;
    oi.OrgImageWidth = s.totals.OrgImageWidth;
    oi.OrgImageHeight = s.totals.OrgImageHeight;
    oi.CPUCount = std::max(1, s.job.cpuCount);
    oi.displayAspect = s.discAspect;
    const OptionTextResult optionText = AppendOutputOptionText(s.record, s.fields, oi);
    s.stretchForAspect = optionText.StretchForAspect;
    s.f.outputOptions = QString::fromUtf8(s.record.Options);
    media::TOutputOptions out;
    out.Options = s.record.Options.toStdString();
    // With no album frame and no lyric line there is nothing to lay over the frames: the
    // encoder then hands them on without the hook's copy of each.
    out.VideoOutputHook = s.job.extras.FrameImageEnabled || !s.lyricBuild.timeline.isEmpty();
    out.VideoHookBitsPixel = 32;
    // The video takes its name only when it is finished: until then it is written beside it.
    s.unfinishedFile = common::UnfinishedOutputName(s.job.outputFile);
    if (s.e->encoder.SetOutput(s.task, s.unfinishedFile, out) < 0) {
        const QString last = s.e->encoder.LastErrMsg().replace(s.unfinishedFile, s.job.outputFile);
        return failStep(s, QStringLiteral("***Cannot do convert, error: ") + last,
                        failureText("MakeFailed", s.job.outputFile, last));
    }
    log_ << QStringLiteral("***Can do convert.");
    return true;
}

// The renderer over the job table's pictures at the frame size, with header, trailer and
// background, and the thread that draws ahead of the encoder.
void MakingRun::buildRenderer(Setup& s)
{
    const AlbumExtras& x = s.job.extras;
    const QSize frame = s.drawn;
    RendererSetup rs;
    rs.frame = frame;
    rs.pictures = s.table.pictures;
    rs.sequence.vrTimes = s.f.vrTimes;
    rs.sequence.pictureTime = s.f.pictureDelayTime;
    rs.sequence.transitionTime = s.f.transitionDelayTime;
    rs.sequence.timeLength = s.f.timeLength;
    rs.sequence.rateNum = s.f.rate.num;
    rs.sequence.rateDen = s.f.rate.den;
    rs.sequence.headerEnabled = x.HeaderEnabled;
    rs.sequence.headerDuration = s.headerDuration;
    rs.sequence.trailerEnabled = x.TrailerEnabled;
    rs.sequence.trailerDuration = s.trailerDuration;
    rs.tensile = s.job.tensile;
    rs.stretchForAspect = s.stretchForAspect;
    if (x.HeaderEnabled)
        LoadImage(x.HeaderFile, rs.header, frame.width(), frame.height(),
                  overlays::headerTrailerOverlays(
                      overlays::headerTrailerEdits(x.HeaderAddTexts, x.HeaderAddImages, x.HeaderEdgeImage, x.HeaderEnableEdge)));
    if (x.TrailerEnabled)
        LoadImage(x.TrailerFile, rs.trailer, frame.width(), frame.height(),
                  overlays::headerTrailerOverlays(
                      overlays::headerTrailerEdits(x.TrailerAddTexts, x.TrailerAddImages, x.TrailerEdgeImage, x.TrailerEnableEdge)));
    rs.sequence.backgroundEnabled =
        x.BackgroundEnabled && LoadBGImage(x.BackgroundFile, frame.width(), frame.height(), rs.background);
    // The encoder keeps about half the processors busy: the drawing takes turns on the rest.
    const int workers = std::clamp(s.job.cpuCount / 2, 1, 4);
    s.e->ahead = std::make_unique<RenderAhead>(rs, workers);
}

// The output hook: album frame and lyrics.
void MakingRun::buildHook(Setup& s)
{
    Engine& e = *s.e;
    e.clock.reset();
    e.lyrics.publish(s.lyricBuild.timeline);
    if (!s.table.songs.isEmpty()) {
        const QString problem = e.styles.SetLrcProperty(s.table.songs.front().lyricStyle);
        if (!problem.isEmpty())
            log_ << problem;
    }
    RenderAhead* ahead = e.ahead.get();
    e.hook = std::make_unique<OutputHook>(e.lyrics, e.clock, [ahead] { return ahead->trailerShowing(); });
    HookSnapshot hs;
    hs.headerDuration = s.headerDuration;
    hs.audioStartOffset = s.audioStartOffset;
    if (s.job.extras.FrameImageEnabled)
        hs.frameImage = LoadFrameImage(s.job.extras.FrameImageFile);
    e.hook->publish(std::move(hs), QSize(s.f.frameWidth, s.f.frameHeight));
}

// Callbacks: every one on an encoder thread, none lets an exception out but the frame
// input's, which fails the task with its text.
void MakingRun::connectEngine(Setup& s)
{
    Engine& e = *s.e;
    RenderAhead* ahead = e.ahead.get();
    Engine* engine = &e;
    // The drawn frames go to the encoder as they are, without a copy on its thread.
    e.fia.OnTakeFrame = [ahead, engine](QImage& frame, const media::TFrameInfo& info) {
        try {
            return ahead->take(frame, info.FrameNumber, info.TimeStamp);
        } catch (const PictureError& error) {
            // Kept so the end of the run can say it was a picture; the task fails with it.
            std::lock_guard lock(engine->pictureMutex);
            if (engine->pictureFailure.isEmpty()) {
                engine->pictureFailure = error.file().isEmpty() ? error.message() : error.file();
                engine->pictureFailureDetail = error.file().isEmpty() ? QString() : error.detail();
            }
            throw;
        }
    };
    AudioSupply* supply = e.supply.get();
    lyrics::LyricStyleStore* styles = &e.styles;
    supply->onStyleChanged = [styles](const QString& style) { styles->SetLrcProperty(style); };
    supply->onFailure = [this](const AudioFailure& failure) {
        common::postToMainThread(this, [this, failure] { audioFailed(failure.file, failure.message); });
    };
    e.wia.OnReadWaveData = [supply](uint8_t* data, const media::TInputWaveInfo& info) {
        try {
            return supply->readWaveData(data, info.FrameSize, info.TimeStamp);
        } catch (...) {
            return -1;
        }
    };
    OutputHook* hook = e.hook.get();
    e.encoder.OnVideoOutputHook = [hook](media::TFFEncoder*, media::THookInfo& info) {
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
    e.encoder.ThreadPriority = 2;  // below the windows
    connect(&e.encoder, &media::TFFEncoder::OnProgress, this,
            [this](media::TFFEncoder*, const media::TProgressInfo& info) { onProgress(info); });
    connect(&e.encoder, &media::TFFEncoder::OnTerminate, this,
            [this](media::TFFEncoder*, const media::TTerminateInfo& info) { onTerminate(info); });
}

// The prepared run replaces the one before. An earlier engine may still be inside its own
// end event (prepare called from finished): it is freed after that event has returned.
void MakingRun::adopt(Setup& s)
{
    if (e_) {
        QObject::disconnect(&e_->encoder, nullptr, this, nullptr);
        std::shared_ptr<Engine> old(std::move(e_));
        QMetaObject::invokeMethod(this, [old] {}, Qt::QueuedConnection);
    }
    e_ = std::move(s.e);
    table_ = std::move(s.table);
    replacesOldOutput_ = QFileInfo(s.job.outputFile).isFile();
    figures_ = s.f;
    outputFile_ = s.job.outputFile;
    unfinishedFile_ = s.unfinishedFile;
    started_ = false;
    userStop_ = false;
    keptOutput_ = false;
    failure_.clear();
    setProgress([&](MakingProgress& p) {
        p = MakingProgress();
        p.state = MakingState::Prepared;
        p.timeLength = s.f.timeLength;
        clock_ = RunClock();
    });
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
    e_->ahead->start();  // the first frames are drawn while the encoder opens its output
    if (!e_->encoder.Start(1)) {
        failure_ = failureText("MakeFailed", {}, e_->encoder.LastErrMsg());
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
    // The progress shows from the start, on the run's own clock.
    setProgress([this](MakingProgress& p) {
        p.state = MakingState::Running;
        p.converting = true;
        clock_.start(steadyMs());
    });
    return true;
}

void MakingRun::pause()
{
    if (!running() || e_->encoder.Paused())
        return;
    e_->encoder.Pause();
    setProgress([this](MakingProgress& p) {
        p.state = MakingState::Paused;
        clock_.pause(steadyMs());
    });
}

void MakingRun::resume()
{
    if (!running() || !e_->encoder.Paused())
        return;
    e_->encoder.Resume();
    setProgress([this](MakingProgress& p) {
        p.state = MakingState::Running;
        clock_.resume(steadyMs());
    });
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
    MakingProgress p = progress_;
    if (p.state == MakingState::Running || p.state == MakingState::Paused)
        p.elapsedMs = clock_.elapsedMs(steadyMs());
    p.timePair = FormatProgressPair(p.timeLength, p.currentDuration, p.elapsedMs);
    return p;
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
    const int64_t total = figures_.timeLength > 0 ? figures_.timeLength : info.TotalDuration;
    double percent = total > 0 ? 100.0 * double(info.CurrentDuration) / double(total) : 0;
    percent = std::clamp(percent, 0.0, 100.0);
    setProgress([&](MakingProgress& p) {
        p.converting = true;
        p.percent = percent;
        p.gauge = int(std::trunc(percent));
        p.currentDuration = info.CurrentDuration;
        p.currentSize = info.CurrentSize;
    });
}

void MakingRun::audioFailed(const QString& file, const QString& text)
{
    log_ << text;
    if (failure_.isEmpty())
        failure_ = failureText("SongFailed", file, text);
    if (e_ && e_->encoder.Working())
        e_->encoder.Stop(false);
}

void MakingRun::onTerminate(const media::TTerminateInfo& info)
{
    if (info.TaskIndex >= 0) {
        if (info.Exception || (!info.Finished && !userStop_))
            taskFailed(info.ExceptionMsg.isEmpty() ? e_->encoder.LastErrMsg() : info.ExceptionMsg, info.ExceptionCause);
        return;
    }
    if (info.Exception)
        taskFailed(info.ExceptionMsg, info.ExceptionCause);
    // The supply's thread has ended: its failure can be read now.
    if (e_ && e_->supply && e_->supply->failure() && failure_.isEmpty()) {
        const AudioFailure a = *e_->supply->failure();
        failure_ = failureText("SongFailed", a.file, a.message);
    }
    MakingOutcome o;
    o.userStopped = userStop_;
    o.succeeded = !userStop_ && failure_.isEmpty() && publishOutput();
    o.outputFile = outputFile_;
    if (!o.succeeded && !keptOutput_ && common::RemoveUnfinishedFile(unfinishedFile_) && !o.userStopped)
        failure_ += QStringLiteral("\n\n") + makingText("OutputRemoved");
    o.message = userStop_ ? QString() : failure_;
    if (!failure_.isEmpty())
        log_ << QStringLiteral("***") + failure_;
    setProgress([this](MakingProgress& p) {
        p.elapsedMs = clock_.elapsedMs(steadyMs());
        p.state = MakingState::Ended;
        p.converting = false;
    });
    started_ = false;
    emit finished(o);
}

// A task's failure in the user's words: a picture that could not be read, else the encoder's
// failure (a full disk, a write error) with the system's words alone as the detail when the
// encoder has them; its whole text goes to the log.
void MakingRun::taskFailed(const QString& engineText, const QString& cause)
{
    if (!failure_.isEmpty())
        return;
    log_ << QStringLiteral("***") + engineText;
    QString picture, detail;
    if (e_) {
        std::lock_guard lock(e_->pictureMutex);
        picture = e_->pictureFailure;
        detail = e_->pictureFailureDetail;
    }
    failure_ = picture.isEmpty() ? failureText("MakeFailed", outputFile_, cause.isEmpty() ? engineText : cause)
                                 : failureText("PictureFailed", picture, detail);
}

// The finished video under the album's name. It replaces a file of that name only when one was
// there at the start (the start dialog asked before writing over it); one that appeared
// meanwhile stays, and the video takes the next free name. A rename the system refuses fails
// the run with its words, the whole video kept under its scratch name; a video that is gone by
// then fails it without a claim of a kept file.
bool MakingRun::publishOutput()
{
    const QFileInfo final(outputFile_);
    const QString folder = final.path() + QLatin1Char('/');
    QString error;
    bool replace = replacesOldOutput_;
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (common::PublishOutput(unfinishedFile_, outputFile_, replace, &error)) {
        case common::Publish::Done:
            return true;
        case common::Publish::Failed:
            // The video is whole: it stays under its scratch name, and the user learns where.
            failure_ = failureText("NotRenamed", common::readableFileName(unfinishedFile_), error,
                                   {common::readableFileName(final.fileName())});
            keptOutput_ = true;
            return false;
        case common::Publish::Lost:
            // Its folder, or the file itself, went while it was written: nothing is kept.
            failure_ = failureText("MakeFailed", common::readableFileName(outputFile_), error);
            return false;
        case common::Publish::NameTaken:
            outputFile_ = folder + FreeOutputFileName(folder, final.completeBaseName(), QLatin1Char('.') + final.suffix());
            replace = false;
            break;
        }
    }
    failure_ = failureText("MakeFailed", outputFile_, error);
    return false;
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
