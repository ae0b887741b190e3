// Pause, resume and stop; bad inputs and options; the frame and wave input adapters.

#include "MediaTestSupport.h"

#include "platform/media/input/InputAdapters.h"
#include "platform/media/input/InputSource.h"
#include "tests/support/SlowPipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <thread>

using namespace media;
using namespace media::test;

namespace {

// Adds helpers for tests that need a task that runs until stopped and an event loop that keeps
// turning while they wait.
class Control : public EncoderTest {
protected:
    // A task reading a frame adapter that never ends by itself; ticks counts its frames.
    int addEndlessTask(TFFEncoder& enc, TFrameInputAdapter& fia, bool mainThread, std::atomic<int>& ticks)
    {
        // Chooses whether the frame callback is run on the main thread; the stop-with-wait test
        // relies on this to make the worker depend on the main thread.
        fia.TriggerEventInMainThread = mainThread;
        // Each frame increments ticks and gets a red level of FrameNumber % 255. The 2 ms sleep
        // paces the frames, and returning 0 supplies a frame, never an end.
        fia.OnReadFrameCanvas = [&ticks](QImage& canvas, const TFrameInfo& info) {
            ++ticks;
            canvas.fill(QColor(info.FrameNumber % 255, 0, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 0;
        };
        TInputOptions in;
        in.Options = "-f frameinput -re -input_type canvas -pix_fmt bgra -r 25 -s 160*120";
        // The adapter's handle number, written as text, takes the place of a file name.
        int t = enc.AddTask(QString::number(fia.Handle()), in);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_GE(t, 0) << enc.LastErrMsg().toStdString();
        TOutputOptions out;
        out.Options = "-c:v mpeg4";
        EXPECT_GE(enc.SetOutput(t, path("endless.avi"), out), 0) << enc.LastErrMsg().toStdString();
        return t;
    }

    // Processes events until the condition holds (false after ten seconds).
    template <typename Pred>
    bool spinUntil(Pred pred)
    {
        QElapsedTimer timer;
        timer.start();
        while (!pred() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Evaluates pred once more after the loop, so a condition that became true on the last
        // pass still counts.
        return pred();
    }

    void spin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        // Keeps processing events for a fixed time, so that queued signals are delivered.
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

}  // namespace

TEST_F(Control, PauseHoldsResumeContinuesStopEndsTheTask)
{
    TFFEncoder enc;
    TFrameInputAdapter fia;
    std::atomic<int> ticks{0};
    addEndlessTask(enc, fia, false, ticks);
    // With one worker and an endless first task, this task can only end through Stop.
    int queued = enc.AddTask(smallClip());  // never starts: one worker, stopped first
    TOutputOptions queuedOut;
    queuedOut.Options = "-c:v mpeg4";
    ASSERT_GE(enc.SetOutput(queued, path("queued.avi"), queuedOut), 0);
    std::vector<TTerminateInfo> ends;
    QObject::connect(&enc, &TFFEncoder::OnTerminate, [&](TFFEncoder*, const TTerminateInfo& i) { ends.push_back(i); });
    int progressEvents = 0;
    QObject::connect(&enc, &TFFEncoder::OnProgress, [&](TFFEncoder*, const TProgressInfo&) { ++progressEvents; });
    enc.ProgressInterval = 20;
    enc.Start(1);
    ASSERT_TRUE(spinUntil([&] { return ticks.load() > 3; }));
    enc.Pause();
    // The 60 ms before the snapshot let the frame in flight and any progress already queued
    // arrive.
    spin(60);
    int paused = ticks.load();
    int progressWhilePaused = progressEvents;
    spin(200);
    EXPECT_LE(ticks.load(), paused + 1);  // at most the frame in flight
    EXPECT_EQ(progressEvents, progressWhilePaused);  // no progress while paused
    EXPECT_TRUE(enc.Working());
    EXPECT_FALSE(enc.Terminated());
    enc.Resume();
    // After Resume, both frames and progress events continue.
    EXPECT_TRUE(spinUntil([&] { return ticks.load() > paused + 3 && progressEvents > progressWhilePaused; }));
    enc.Stop(false);  // without wait: the events still arrive
    QElapsedTimer timer;
    timer.start();
    // Waits up to ten seconds for the three terminate events.
    while (ends.size() < 3 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(ends.size(), 3u);  // once per task, then once with -1
    // The running task ends first, then the queued task, then the encoder-wide event with index
    // -1; none of them is marked finished.
    EXPECT_EQ(ends[0].TaskIndex, 0);
    EXPECT_FALSE(ends[0].Finished);
    EXPECT_FALSE(ends[0].Exception);
    EXPECT_EQ(ends[1].TaskIndex, queued);
    EXPECT_FALSE(ends[1].Finished);
    EXPECT_EQ(ends[2].TaskIndex, -1);
    EXPECT_TRUE(enc.Terminated());
    // A stopped task still leaves a readable file.
    EXPECT_NE(probe(path("endless.avi")).first("video"), nullptr);
}

TEST_F(Control, StopWithWaitWhileTheFrameCallbackNeedsTheMainThread)
{
    // Variants 0 and 1 run the frame callback on the main thread, and variant 1 also pauses before
    // stopping. Variant 2 runs the callback on the worker, but a video output hook there waits on
    // CallOnMainThread.
    for (int variant = 0; variant < 3; ++variant) {
        const bool paused = variant == 1;
        auto enc = std::make_unique<TFFEncoder>();
        TFrameInputAdapter fia;
        std::atomic<int> ticks{0};
        addEndlessTask(*enc, fia, variant != 2, ticks);
        if (variant == 2) {  // a hook that hands work to the main thread, as an error box does
            TFFEncoder* e = enc.get();
            enc->OnVideoOutputHook = [e](TFFEncoder*, THookInfo&) { e->CallOnMainThread([] {}); };
            TOutputOptions out;
            out.Options = "-c:v mpeg4";
            out.VideoOutputHook = true;
            // Sets the output of task 0 again with the hook enabled, replacing the output
            // addEndlessTask gave it.
            ASSERT_GE(enc->SetOutput(0, path("endless.avi"), out), 0);
        }
        auto preview = std::make_shared<TPreviewMailbox>();
        bool previewed = false;
        // The test waits until at least one preview frame has arrived; after the stop, a frame can
        // still be taken from the mailbox.
        QObject::connect(preview.get(), &TPreviewMailbox::frameReady, [&] { previewed = true; });
        enc->Task(0)->Previewer = preview;
        enc->Preview = true;
        enc->Start(1);
        ASSERT_TRUE(spinUntil([&] { return ticks.load() > 3 && previewed; }));
        if (paused)
            enc->Pause();
        // The worker is (or will be) waiting for the main thread: Stop must still return.
        enc->Stop(true);
        EXPECT_TRUE(enc->Terminated());
        EXPECT_FALSE(preview->takeFrame().isNull());
        enc.reset();  // freeing a stopped encoder with events still queued
        // Lets events still queued for the freed encoder be processed; they must not touch it.
        spin(20);
    }
}

TEST_F(Control, FreeingARunningEncoderStopsIt)
{
    auto enc = std::make_unique<TFFEncoder>();
    TFrameInputAdapter fia;
    std::atomic<int> ticks{0};
    addEndlessTask(*enc, fia, false, ticks);
    enc->Start(1);
    ASSERT_TRUE(spinUntil([&] { return ticks.load() > 0; }));
    // Destroying the encoder without calling Stop must end the task: ticks do not grow after reset
    // returns.
    enc.reset();
    int after = ticks.load();
    spin(50);
    EXPECT_EQ(ticks.load(), after);
}

TEST_F(Control, BadInputsAndOptionsGiveErrorsNotCrashes)
{
    QString clip = smallClip();
    QFile::copy(clip, path("corrupt.mp4"));
    {
        QFile f(path("corrupt.mp4"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray data = f.readAll();
        // Every seventh byte after the first 64 is XORed with a fixed mask, which keeps the start
        // of the file intact so that it may still open.
        for (qsizetype i = 64; i < data.size(); i += 7)
            data[i] = char(data[i] ^ 0x5a);
        f.seek(0);
        f.write(data);
    }
    QFile junk(path("junk.avi"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x', which match no known format.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    TFFEncoder enc;
    // A failure gives a negative index and leaves its reason in LastErrMsg.
    EXPECT_LT(enc.AddTask(path("missing.mp4")), 0);
    EXPECT_TRUE(enc.LastErrMsg().contains("No such file")) << enc.LastErrMsg().toStdString();
    EXPECT_LT(enc.AddTask(path("junk.avi")), 0);
    EXPECT_FALSE(enc.LastErrMsg().isEmpty());
    TInputOptions badIn;
    badIn.Options = "-nosuchinput 1";
    EXPECT_LT(enc.AddTask(clip, badIn), 0);
    EXPECT_TRUE(enc.LastErrMsg().contains("nosuchinput"));

    int t = enc.AddTask(clip);
    ASSERT_GE(t, 0);
    // Each case holds options and an output name that SetOutput must refuse, and a text the error
    // message must contain.
    struct Case {
        const char* options;
        const char* file;
        const char* message;
    } cases[] = {
        {"-c:v mpeg4 -bogus 1", "x.avi", "bogus"},
        {"-c:v nosuchcodec", "x.avi", "nosuchcodec"},
        {"-c:a libopencore_amrnb", "x.3gp", "libopencore_amrnb"},
        {"-mbd nonsense", "x.avi", "mbd"},
        {"", "x.nosuchextension", "suitable output format"},
    };
    for (const auto& c : cases) {
        TOutputOptions out;
        out.Options = c.options;
        EXPECT_LT(enc.SetOutput(t, path(c.file), out), 0) << c.options;
        EXPECT_TRUE(enc.LastErrMsg().contains(c.message)) << c.options << " -> " << enc.LastErrMsg().toStdString();
    }

    // A damaged file that opens: it converts what it can or ends with an exception text.
    TFFEncoder run;
    // The damaged file may or may not open. If it does, the run must end either finished or with
    // an exception text, and two terminate events arrive: one for the task and one with -1.
    int c = run.AddTask(path("corrupt.mp4"));
    if (c >= 0) {
        TOutputOptions out;
        out.Options = "-c:v mpeg4 -c:a mp2";
        ASSERT_GE(run.SetOutput(c, path("fromcorrupt.avi"), out), 0);
        ASSERT_TRUE(runToEnd(run));
        ASSERT_EQ(terminates_.size(), 2u);
        if (!terminates_[0].Finished)
            EXPECT_FALSE(terminates_[0].ExceptionMsg.isEmpty());
    }
    // Encoder parameters only the codec can refuse end the task with a message.
    TFFEncoder odd;
    int o = odd.AddTask(clip);
    TOutputOptions out;
    // SetOutput accepts the odd width and height; libx264 refuses them only once encoding starts,
    // so the task ends with an exception that names the codec.
    out.Options = "-c:v libx264 -s 161x121 -an";
    ASSERT_GE(odd.SetOutput(o, path("odd.mp4"), out), 0);
    // Clears the events of the previous run, so that index 0 refers to this one.
    terminates_.clear();
    ASSERT_TRUE(runToEnd(odd));
    ASSERT_EQ(terminates_.size(), 2u);
    EXPECT_TRUE(terminates_[0].Exception);
    EXPECT_TRUE(terminates_[0].ExceptionMsg.contains("libx264")) << terminates_[0].ExceptionMsg.toStdString();
}

TEST_F(Control, FrameAndWaveAdaptersMakeAnAlbumVideo)
{
    TFFEncoder enc;
    TFrameInputAdapter fia;
    TWaveInputAdapter wia;
    std::atomic<bool> frameOnMain{true};
    // No TriggerEventInMainThread is set here, and the test expects the callback on the main
    // thread.
    fia.OnReadFrameCanvas = [&](QImage& canvas, const TFrameInfo& info) {
        frameOnMain = frameOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (info.FrameNumber >= 30)
            return -1;
        canvas.fill(QColor(0, 200, 0));
        return 0;
    };
    int64_t lastStamp = -1;
    wia.OnReadWaveData = [&](uint8_t* data, const TInputWaveInfo& info) {
        // Timestamps must strictly increase. The samples are interleaved stereo s16 with FrameSize
        // in bytes, so even indexes (left) get 8000 and odd indexes (right) get 0.
        EXPECT_GT(info.TimeStamp, lastStamp);
        lastStamp = info.TimeStamp;
        auto* s = reinterpret_cast<int16_t*>(data);
        for (int i = 0; i < info.FrameSize / 2; ++i)
            s[i] = (i % 2) ? 0 : 8000;
        return info.FrameSize;  // endless: the output length ends it
    };
    TInputOptions vin;
    vin.Options = "-f frameinput -re -input_type canvas -pix_fmt bgra -r 25/1 -s 160*120";
    int t = enc.AddTask(QString::number(fia.Handle()), vin);
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TInputOptions ain;
    ain.Options = "-f waveinput -ar 44100 -ac 2 -sample_fmt s16";
    // The wave adapter becomes a second input of the same task.
    ASSERT_GE(enc.AddInput(t, QString::number(wia.Handle()), ain), 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Options = " -q:v 0 -c:v mpeg4 -r 25/1 -vf \"scale=160:120\" -c:a libmp3lame -b:a 128k -ac 2 -ar 44100 -t 00:00:01.200 -aspect 4:3";
    out.VideoOutputHook = true;
    ASSERT_GE(enc.SetOutput(t, path("album.avi"), out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    EXPECT_TRUE(frameOnMain.load());
    Probed p = probe(path("album.avi"));
    ASSERT_NE(p.first("video"), nullptr);
    ASSERT_NE(p.first("audio"), nullptr);
    // The output lasts 1.2 s, give or take 0.1.
    EXPECT_NEAR(p.duration, 1.2, 0.1);
    double rgb[3];
    ASSERT_TRUE(frameColour(path("album.avi"), 3, rgb));
    // Every frame was drawn as (0, 200, 0), so frame 3 must still be clearly green after encoding.
    EXPECT_GT(rgb[1], 150);

    // An adapter handle nobody owns is refused.
    TInputOptions in;
    // 999999 is a handle that no adapter owns.
    in.Options = "-f frameinput -s 160x120";
    EXPECT_LT(enc.AddTask("999999", in), 0);
    EXPECT_TRUE(enc.LastErrMsg().contains("999999"));
}

// Frames handed over already drawn are encoded as they are and let go of once encoded; a
// picture of another size fails the task and says which size was wanted.
TEST_F(Control, FramesHandedOverWholeAreEncodedAndLetGo)
{
    // A picture of the size given by -s, which must finish, and the same size turned sideways,
    // which must fail.
    struct Case {
        QSize handed;
        bool finished;
    };
    for (const Case& c : {Case{{160, 120}, true}, Case{{120, 160}, false}}) {
        TFFEncoder enc;
        TFrameInputAdapter fia;
        fia.TriggerEventInMainThread = false;
        // Static, because QImage's cleanup function is a plain function pointer, so the lambda
        // cannot capture the counters.
        static std::atomic<int> handed, released;
        // Reset for each case.
        handed = released = 0;
        fia.OnTakeFrame = [&](QImage& frame, const TFrameInfo& info) {
            if (info.FrameNumber >= 20)
                return -1;
            // Each frame gets its own buffer, freed by the cleanup function when the last QImage
            // sharing it goes away.
            auto* pixels = new uchar[size_t(c.handed.width()) * c.handed.height() * 4];
            frame = QImage(
                pixels, c.handed.width(), c.handed.height(), c.handed.width() * 4, QImage::Format_RGB32,
                [](void* p) {
                    delete[] static_cast<uchar*>(p);
                    ++released;
                },
                pixels);
            // Frames 0 to 9 are red and 10 to 19 are blue; frames 2 and 15 are checked below.
            frame.fill(info.FrameNumber < 10 ? QColor(220, 0, 0) : QColor(0, 0, 220));
            ++handed;
            return 0;
        };
        TInputOptions in;
        in.Options = "-f frameinput -pix_fmt bgra -r 25 -s 160*120";
        const int t = enc.AddTask(QString::number(fia.Handle()), in);
        ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
        TOutputOptions out;
        out.Options = "-c:v mpeg4 -q:v 2";
        ASSERT_GE(enc.SetOutput(t, path("handed.avi"), out), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_FALSE(terminates_.empty());
        EXPECT_EQ(terminates_[0].Finished, c.finished) << terminates_[0].ExceptionMsg.toStdString();
        // Holds in both cases: the encoder let go of every frame it was handed, even when the task
        // failed.
        EXPECT_EQ(released.load(), handed.load());
        if (!c.finished) {
            EXPECT_TRUE(terminates_[0].ExceptionMsg.contains("160x120")) << terminates_[0].ExceptionMsg.toStdString();
            continue;
        }
        // The callback returns -1 at frame 20, so exactly 20 frames were handed over.
        EXPECT_EQ(handed.load(), 20);
        double rgb[3];
        ASSERT_TRUE(frameColour(path("handed.avi"), 2, rgb));
        EXPECT_GT(rgb[0], 180);
        EXPECT_LT(rgb[2], 40);
        ASSERT_TRUE(frameColour(path("handed.avi"), 15, rgb));
        EXPECT_GT(rgb[2], 180);
        EXPECT_LT(rgb[0], 40);
    }
}

TEST_F(Control, AFrameCallbackThatThrowsFailsTheTaskWithItsText)
{
    TFFEncoder enc;
    TFrameInputAdapter fia;
    fia.OnReadFrameCanvas = [](QImage&, const TFrameInfo& info) -> int {
        if (info.FrameNumber == 5)
            throw std::runtime_error("picture cannot be read");
        return 0;
    };
    TInputOptions in;
    in.Options = "-f frameinput -pix_fmt bgra -r 25 -s 64x48";
    int t = enc.AddTask(QString::number(fia.Handle()), in);
    ASSERT_GE(t, 0);
    TOutputOptions out;
    out.Options = "-c:v mpeg4";
    ASSERT_GE(enc.SetOutput(t, path("throws.avi"), out), 0);
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_EQ(terminates_.size(), 2u);
    EXPECT_FALSE(terminates_[0].Finished);
    EXPECT_TRUE(terminates_[0].Exception);
    EXPECT_TRUE(terminates_[0].ExceptionMsg.contains("picture cannot be read"));
}

namespace {

// A source of our own, as the DVD and script readers plug in: grey frames, one second.
class GreySource : public InputSource {
public:
    GreySource()
    {
        // Describes a single 48x32 GRAY8 video stream at 10 fps lasting 1 000 000 microseconds.
        facts_.formatName = "grey";
        facts_.durationUs = 1000000;
        StreamFacts s;
        s.type = AVMEDIA_TYPE_VIDEO;
        s.width = 48;
        s.height = 32;
        s.pixelFormat = AV_PIX_FMT_GRAY8;
        s.frameRate = {10, 1};
        facts_.streams.push_back(s);
    }
    const SourceFacts& facts() const override { return facts_; }
    // Accepts any stream selection.
    int selectStreams(int, int) override { return 0; }
    int read(MediaFrame& out) override
    {
        // Ten frames are produced, then AVERROR_EOF ends the source.
        if (n_ == 10)
            return AVERROR_EOF;
        out.type = AVMEDIA_TYPE_VIDEO;
        out.frame = makeFrame();
        out.frame->format = AV_PIX_FMT_GRAY8;
        out.frame->width = 48;
        out.frame->height = 32;
        // Format, width and height must be set before av_frame_get_buffer, which sizes the planes
        // from them.
        av_frame_get_buffer(out.frame.get(), 0);
        // linesize × 32 covers every row including padding, filling the picture with mid grey.
        memset(out.frame->data[0], 128, size_t(out.frame->linesize[0]) * 32);
        // pts advances 100000 per frame, a tenth of durationUs, so ten frames span the stated
        // second.
        out.frame->pts = n_++ * 100000;
        return 0;
    }
    // read never blocks, so there is nothing to interrupt.
    void interrupt() override {}
    std::string error() const override { return {}; }

private:
    SourceFacts facts_;
    int n_ = 0;
};

}  // namespace

TEST_F(Control, RegisteredSourcesPlugInBySchemeAndExtension)
{
    // The factory ignores the request and always returns a new GreySource.
    auto factory = [](const InputRequest&, std::string&) -> std::unique_ptr<InputSource> {
        return std::make_unique<GreySource>();
    };
    registerInputScheme("greytest:", factory);
    registerInputExtension(".greyscript", factory);
    // The second name has an upper-case extension and lies in a folder that does not exist. It
    // still opens, so extension matching ignores case and nothing is read from disk.
    for (const char* name : {"greytest:title=1", "/nowhere/Clip.GREYSCRIPT"}) {
        TFFEncoder enc;
        int t = enc.AddTask(name);
        ASSERT_GE(t, 0) << name << ": " << enc.LastErrMsg().toStdString();
        EXPECT_EQ(enc.InputFormatName(t), "grey");
        TOutputOptions out;
        // Scales the source to 96x64 with the neighbor scaler; the probe checks the width and the
        // one-second length.
        out.Options = "-c:v mpeg4 -sws_flags neighbor -s 96x64";
        ASSERT_GE(enc.SetOutput(t, path("grey.avi"), out), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        EXPECT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
        Probed p = probe(path("grey.avi"));
        ASSERT_NE(p.first("video"), nullptr);
        EXPECT_EQ(p.first("video")->width, 96);
        EXPECT_NEAR(p.duration, 1.0, 0.11);
    }
    TFFEncoder enc;
    int t = enc.AddTask("greytest:x");
    TOutputOptions out;
    // An unknown scaler name is refused by SetOutput, and the message names the option.
    out.Options = "-c:v mpeg4 -sws_flags nosuchscaler";
    EXPECT_LT(enc.SetOutput(t, path("grey.avi"), out), 0);
    EXPECT_TRUE(enc.LastErrMsg().contains("sws_flags"));
}

TEST_F(Control, CancelOpenEndsAProbeThatWaitsForData)
{
    SlowPipe pipe(path("slow.ts"));
    ASSERT_TRUE(pipe.ok());
    const QString fifo = pipe.path();
    TFFEncoder enc;
    std::atomic<int> index{1};
    std::atomic<bool> returned{false};
    // AddTask runs on another thread because probing the pipe blocks while it waits for data.
    std::thread opener([&] {
        index = enc.AddTask(fifo);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // After 200 ms the open has still not returned, which shows that it is blocked.
    EXPECT_FALSE(returned.load());
    // CancelOpen, called from this thread, must make the blocked open give up within 20 s.
    enc.CancelOpen();
    QElapsedTimer t;
    t.start();
    while (!returned && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool gaveUp = returned.load();
    // Joined before the checks, since destroying a joinable std::thread ends the program.
    opener.join();
    EXPECT_TRUE(gaveUp);
    EXPECT_LT(index.load(), 0);
    // Cancelled for good: a later open gives up too.
    EXPECT_LT(enc.AddTask(fifo), 0);
}

TEST_F(Control, AnEncoderFreedInsideItsOwnEventGoesOnlyAfterTheEventReturned)
{
    // Created with new, because DeleteLater frees it; the QPointer becomes null once it is gone.
    auto* enc = new TFFEncoder;
    QPointer<TFFEncoder> alive(enc);
    TFrameInputAdapter fia;
    std::atomic<int> ticks{0};
    addEndlessTask(*enc, fia, false, ticks);
    bool aliveAfterNestedLoop = false;
    int handled = 0;
    QObject::connect(enc, &TFFEncoder::OnTerminate, enc, [&](TFFEncoder* sender, const TTerminateInfo& info) {
        // Only the first per-task event is handled; the encoder-wide event with index -1 is
        // skipped.
        if (info.TaskIndex < 0 || handled++)
            return;
        // Asks for deletion, then runs a 50 ms nested loop inside the handler. The encoder must
        // still exist afterwards, because deletion waits until this event has returned.
        sender->DeleteLater();
        // A modal box opened here would run events under this frame.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        aliveAfterNestedLoop = !alive.isNull();
    });
    enc->Start(1);
    ASSERT_TRUE(spinUntil([&] { return ticks.load() > 0; }));
    enc->Stop(false);
    ASSERT_TRUE(spinUntil([&] { return handled > 0; }));
    EXPECT_TRUE(aliveAfterNestedLoop);
    // Once the handler has returned, the deletion goes ahead.
    EXPECT_TRUE(spinUntil([&] { return alive.isNull(); }));
}
