/*
 * Runs one conversion task from start to finish. run() checks the task, plans the output
 * container, builds the picture and sound tracks from either the joined inputs or the chosen
 * streams, adds the kept subtitles and attached files, and opens the file; it then loops, reading
 * frames from the TaskReader and handing each one to the track its input and stream select. The
 * tracks call back into sendToEncoder, which drains an encoder into the one shared output context
 * and records progress in TaskData. Set-up must come before openOutput, because the output streams
 * are made from the tracks it creates. Every track is finished before the trailer is written.
 * runTask makes sure each failure leaves as a TaskFailure and that the sources are released.
 */
#include "platform/media/conversion/TaskRun.h"

#include "platform/media/conversion/AttachedFiles.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/media/conversion/FileTags.h"
#include "platform/media/conversion/OutputPlan.h"
#include "platform/media/conversion/PictureTrack.h"
#include "platform/media/conversion/SoundTrack.h"
#include "platform/media/conversion/SubtitleTrack.h"
#include "platform/media/conversion/TaskReader.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace media {

namespace {

// Always throws. cause carries the library's own error text apart from the readable message.
[[noreturn]] void fail(const std::string& text, const std::string& cause = {}) { throw TaskFailure(text, cause); }

}  // namespace

// The order of a conversion: set-up, the read loop handing each frame to its track (picture,
// sound, subtitles), the end. The tracks do the rest.
class TaskRun {
public:
    // d_ and o_ refer into task.data, which must outlive the run. reader_ writes the index of the
    // input it is reading into d_.fileIndex.
    TaskRun(TFFEncoder& enc, TEncoderTask& task, int index)
        : enc_(enc), task_(task), d_(*task.data), o_(task.data->output), index_(index),
          reader_(d_.join, o_.startUs, d_.fileIndex)
    {
    }

    // Calls d_.interruptSources() on every exit, including when run() throws.
    ~TaskRun() { d_.interruptSources(); }

    void run();

private:
    // --- set-up --------------------------------------------------------------------------
    void setupStreams();
    void setupJoined();
    void setupChosen(const StreamPlan& plan);
    // Input i read for its picture stream video (-1: none) and its sound streams.
    void addPart(size_t i, int video, std::vector<int> sound);
    void openPicture(const StreamFacts& in);
    void openSound(int input, const StreamFacts& in);
    void keepOwnStreams(const StreamPlan& plan);
    std::vector<const InputSource*> sources() const;
    void openOutput();

    // --- the tracks ----------------------------------------------------------------------
    SoundTrack* trackFor(int input, int stream) const;
    SubtitleTrack* subtitleFor(int input, int stream) const;
    void soundHook(int64_t ptsUs, uint8_t* s16, int samples, int rate, int channels);
    // An encoder's frame (null: flush) in, its packets out to the file.
    void sendToEncoder(AVCodecContext* ctx, AVStream* st, const AVFrame* frame);
    bool done() const;

    TFFEncoder& enc_;
    TEncoderTask& task_;
    TaskData& d_;
    const ParsedOutputOptions& o_;
    int index_;
    std::string fileUtf8_;

    TaskReader reader_;

    OutputPlan plan_;
    OutputFormatPtr out_;
    PacketPtr packet_;

    std::unique_ptr<PictureTrack> picture_;
    // the written sound tracks, in the output's order
    std::vector<std::unique_ptr<SoundTrack>> tracks_;
    // the source's own subtitle streams and attached files the output keeps
    std::vector<std::unique_ptr<SubtitleTrack>> subtitles_;
    std::unique_ptr<AttachedFiles> attached_;
};

void TaskRun::setupStreams()
{
    // chooseStreams is called here again, after run() has already used its plan to decide whether
    // the output has video and sound.
    if (d_.join)
        setupJoined();
    else
        setupChosen(chooseStreams(d_));
    // openPicture and openSound create nothing when the planned format has no video or audio
    // encoder, so this also catches an output format that cannot carry the inputs' streams.
    if (!picture_ && tracks_.empty())
        fail("Nothing to encode: the inputs have no stream the output can carry");
}

void TaskRun::addPart(size_t i, int video, std::vector<int> sound)
{
    InputSource* s = d_.inputs[i].source.get();
    // Tells the source which streams to deliver. AVERROR(ENOSYS) with several sound streams gets
    // its own message; any other failure uses the source's words when it gave some.
    const int r = s->selectTracks(video, sound);
    if (r == AVERROR(ENOSYS) && sound.size() > 1)
        fail("The input '" + d_.inputs[i].fileName.toStdString() + "' gives one sound track at a time: it cannot keep its " +
             std::to_string(sound.size()) + " sound tracks");
    if (r < 0)
        fail(s->error().empty() ? avErrorText(r) : s->error());
    // Only inputs added here are read, so partOf returns null for every other input.
    reader_.add({s, static_cast<int>(i), video >= 0, !sound.empty(), std::move(sound)});
}

void TaskRun::setupJoined()
{
    // Joined inputs: the first input's streams decide what the output carries.
    const SourceFacts& f0 = d_.inputs[0].source->facts();
    // The picture is kept only when the first input has a default video stream. Sound is kept when
    // any input has one, even if the first input has none.
    bool v = !o_.noVideo && f0.defaultStream(AVMEDIA_TYPE_VIDEO);
    bool a = !o_.noAudio;
    bool anyAudio = false;
    for (auto& in : d_.inputs)
        anyAudio |= in.source->facts().defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
    a = a && anyAudio;
    // A map of every sound track keeps each, part after part: the parts with sound must
    // hold as many tracks as the first, or the task fails with the reason.
    const bool everySound = a && std::any_of(o_.maps.begin(), o_.maps.end(), [](const StreamMap& m) {
        // A map of type 0 (any) or 'a' with a negative index asks for all sound streams.
        return (m.type == 0 || m.type == 'a') && m.index < 0;
    });
    const StreamFacts* vs = nullptr;
    int asInput = -1;
    for (size_t i = 0; i < d_.inputs.size(); ++i) {
        const SourceFacts& f = d_.inputs[i].source->facts();
        const StreamFacts* sv = v ? f.defaultStream(AVMEDIA_TYPE_VIDEO) : nullptr;
        std::vector<int> sound;
        if (everySound) {
            if (!f.soundTracksLeftOut.empty())
                fail(f.soundTracksLeftOut);
            for (const StreamFacts& st : f.streams)
                if (st.type == AVMEDIA_TYPE_AUDIO)
                    sound.push_back(st.index);
        } else if (const StreamFacts* sa = a ? f.defaultStream(AVMEDIA_TYPE_AUDIO) : nullptr) {
            sound.push_back(sa->index);
        }
        // vs stays the first part's picture stream: the picture is only read when input 0 has one.
        if (!vs)
            vs = sv;
        // The first input with sound sets the track count, and every later input with sound must
        // match it. Inputs without sound are let through. For example, with 2 tracks in the first
        // input and 1 in the third, the task fails here.
        if (asInput < 0 && !sound.empty())
            asInput = static_cast<int>(i);
        else if (!sound.empty() && sound.size() != reader_.partOf(asInput)->sound.size())
            fail("The joined inputs do not have the same sound tracks ('" + d_.inputs[asInput].fileName.toStdString() +
                 "' has " + std::to_string(reader_.partOf(asInput)->sound.size()) + ", '" +
                 d_.inputs[i].fileName.toStdString() + "' " + std::to_string(sound.size()) +
                 "), so not every track can be kept");
        addPart(i, sv ? sv->index : -1, std::move(sound));
    }
    if (vs)
        openPicture(*vs);
    // The first part with sound names the tracks.
    if (asInput >= 0)
        for (const int st : reader_.partOf(asInput)->sound)
            openSound(asInput, *d_.inputs[asInput].source->facts().stream(st));
    // A joined task passes no attachment streams, only the list of sources.
    attached_ = std::make_unique<AttachedFiles>(plan_.format, picture_ != nullptr, std::vector<std::pair<int, int>>{},
                                                sources());
}

void TaskRun::setupChosen(const StreamPlan& plan)
{
    for (size_t i = 0; i < d_.inputs.size(); ++i) {
        // Each input gets the planned picture stream only if it is the plan's video input.
        const int vi = plan.video.input == static_cast<int>(i) ? plan.video.stream : -1;
        std::vector<int> sound;
        for (const StreamChoice& a : plan.audio)
            if (a.input == static_cast<int>(i))
                sound.push_back(a.stream);
        // An input with no chosen stream is told to deliver nothing and is never read.
        if (vi < 0 && sound.empty())
            d_.inputs[i].source->selectStreams(-1, -1);
        else
            addPart(i, vi, std::move(sound));
    }
    // The picture is opened before the sound, because openSound passes picture_ and its frame
    // limit to each SoundTrack.
    if (plan.video.input >= 0)
        openPicture(*d_.inputs[plan.video.input].source->facts().stream(plan.video.stream));
    for (const StreamChoice& a : plan.audio)
        openSound(a.input, *d_.inputs[a.input].source->facts().stream(a.stream));
    keepOwnStreams(plan);
}

void TaskRun::openPicture(const StreamFacts& in)
{
    // plan_.video is empty when the output format has no video encoder; the task then gets no
    // picture track.
    if (!plan_.video)
        return;
    PictureTrack::Outlet outlet;
    outlet.encode = [this](AVCodecContext* c, AVStream* st, const AVFrame* f) { sendToEncoder(c, st, f); };
    if (d_.videoInputHook && enc_.OnVideoInputHook)
        outlet.inputHook = [this](THookInfo& info) {
            info.TaskIndex = index_;
            enc_.OnVideoInputHook(&enc_, info);
        };
    // Unlike the input hook, the output hook runs under enc_.hookMutex_.
    if (d_.videoOutputHook && enc_.OnVideoOutputHook)
        outlet.outputHook = [this](THookInfo& info) {
            info.TaskIndex = index_;
            std::lock_guard lock(enc_.hookMutex_);
            enc_.OnVideoOutputHook(&enc_, info);
        };
    if (enc_.Preview)
        outlet.preview = task_.Previewer;
    picture_ = std::make_unique<PictureTrack>(in, plan_.format, plan_.video, o_, std::move(outlet));
    // Tells the reader how long a joined part's last picture lasts, in the source's frame
    // duration.
    reader_.setPictureUs(picture_->sourceFrameUs());
}

void TaskRun::openSound(int input, const StreamFacts& in)
{
    if (!plan_.audio)
        return;
    SoundTrack::Outlet outlet;
    outlet.encode = [this](AVCodecContext* c, AVStream* st, const AVFrame* f) { sendToEncoder(c, st, f); };
    if (d_.audioOutputHook && enc_.OnAudioOutputHook)
        outlet.hook = [this](int64_t pts, uint8_t* s16, int samples, int rate, int channels) {
            soundHook(pts, s16, samples, rate, channels);
        };
    // The track learns whether a picture exists and the picture's frame limit (AV_NOPTS_VALUE when
    // there is none).
    tracks_.push_back(std::make_unique<SoundTrack>(input, in.index, openSoundEncoder(plan_.audio, plan_.format, in, o_),
                                                   o_, std::move(outlet), picture_ != nullptr,
                                                   picture_ ? picture_->frameLimitUs() : AV_NOPTS_VALUE));
}

void TaskRun::keepOwnStreams(const StreamPlan& plan)
{
    // Subtitles are shown on a picture: a sound file keeps neither them nor their fonts.
    const bool picture = picture_ != nullptr;
    // Every further picture stream in the plan is only logged as left out.
    for (const StreamChoice& c : plan.otherPictures)
        logLeftOut("Picture stream", c.input, *d_.inputs[c.input].source->facts().stream(c.stream),
                   "the output keeps one picture, the film's");
    std::vector<std::pair<int, int>> files;
    for (const StreamChoice& c : plan.attachments)
        files.emplace_back(c.input, c.stream);
    // The inputs of the sound tracks, one entry per track, in the output's order.
    std::vector<int> sounded;
    for (const auto& t : tracks_)
        sounded.push_back(t->input());
    attached_ = std::make_unique<AttachedFiles>(plan_.format, picture, files, sources(), sounded);
    // Subtitle tracks write their packets straight to the output through this writer.
    auto write = [this](AVPacket* p) {
        const int r = av_interleaved_write_frame(out_.get(), p);
        if (r < 0)
            fail("Writing the output failed: " + avErrorText(r), avErrorText(r));
    };
    for (size_t i = 0; i < d_.inputs.size(); ++i) {
        const int input = static_cast<int>(i);
        std::vector<int> streams;
        for (const StreamChoice& c : plan.subtitles)
            if (c.input == input)
                streams.push_back(c.stream);
        const bool read = reader_.partOf(input) != nullptr;
        // why is null only when the output has a picture and the input is read. Otherwise it names
        // the reason the streams are not kept.
        const char* why = !picture ? "the output has no picture" : !read ? "its input is not read" : nullptr;
        for (auto& t : keepSubtitles(*d_.inputs[i].source, input, streams, why, plan_.format, o_, write))
            subtitles_.push_back(std::move(t));
    }
}

std::vector<const InputSource*> TaskRun::sources() const
{
    // One pointer per input, in d_.inputs order, including inputs that are not read.
    std::vector<const InputSource*> list;
    for (const TaskInput& in : d_.inputs)
        list.push_back(in.source.get());
    return list;
}

void TaskRun::openOutput()
{
    AVFormatContext* fc = nullptr;
    // The container is chosen by plan_.format, with the file name given as a further hint.
    int r = avformat_alloc_output_context2(&fc, plan_.format, nullptr, fileUtf8_.c_str());
    if (r < 0 || !fc)
        fail("Cannot create the output container: " + avErrorText(r), avErrorText(r));
    out_.reset(fc);
    std::string error;
    if (!applyFormatOptions(fc, o_.avOptions, error))
        fail(error);
    std::vector<TaggedInput> tagged;
    for (const TaskInput& in : d_.inputs)
        tagged.push_back({&in.source->facts(), in.options.startUs, in.options.durationUs});
    // Tags and chapters come from every input's facts, each with its own start and duration
    // options.
    writeFileTags(fc, outputTags(tagged, o_), outputChapters(tagged, d_.join, o_));
    if (picture_) {
        // Streams are added in a fixed order: the picture, then the sound tracks, then the
        // subtitles, then the attachments. Each track is told its stream.
        AVStream* st = addEncodedStream(fc, picture_->encoder(), o_.videoTag);
        copyStreamTags(st, picture_->source());
        picture_->setOutput(st);
    }
    for (size_t i = 0; i < tracks_.size(); ++i) {
        SoundTrack& t = *tracks_[i];
        AVStream* st = addEncodedStream(fc, t.encoder(), o_.audioTag);
        // Each track says what its source track said of itself; the first is the one played.
        const StreamFacts* from = d_.inputs[t.input()].source->facts().stream(t.stream());
        if (from && !from->language.empty())
            av_dict_set(&st->metadata, "language", from->language.c_str(), 0);
        if (from && !from->title.empty())
            av_dict_set(&st->metadata, "title", from->title.c_str(), 0);
        if (from)
            copyStreamTags(st, *from);
        // Only the first sound track is marked as the default. For example, with three tracks,
        // indices 1 and 2 get disposition 0.
        st->disposition = i == 0 ? AV_DISPOSITION_DEFAULT : 0;
        t.setOutput(st);
    }
    for (auto& t : subtitles_) {
        // Each subtitle track receives a bare stream and sets it up in setOutput.
        AVStream* st = avformat_new_stream(fc, nullptr);
        if (!st)
            fail("Out of memory");
        t->setOutput(st);
    }
    if (attached_)
        attached_->addStreams(fc);
    // Formats flagged AVFMT_NOFILE do their own I/O and get no pb, so the later avio_tell calls
    // are skipped.
    if (!(fc->oformat->flags & AVFMT_NOFILE)) {
        r = avio_open(&fc->pb, fileUtf8_.c_str(), AVIO_FLAG_WRITE);
        if (r < 0)
            fail("Could not open output file '" + fileUtf8_ + "': " + avErrorText(r), avErrorText(r));
    }
    r = avformat_write_header(fc, nullptr);
    if (r < 0)
        fail("Could not write the header of '" + fileUtf8_ + "' (incorrect codec parameters?): " + avErrorText(r),
             avErrorText(r));
    // Attached pictures are written only after the header.
    if (attached_)
        attached_->writePictures(fc);
}

void TaskRun::sendToEncoder(AVCodecContext* ctx, AVStream* st, const AVFrame* frame)
{
    // AVERROR_EOF from sending is let through, so flushing an encoder that has already been
    // flushed only drains it.
    int r = avcodec_send_frame(ctx, frame);
    if (r < 0 && r != AVERROR_EOF)
        fail(std::string("Encoding failed (") + ctx->codec->name + "): " + avErrorText(r), avErrorText(r));
    while (true) {
        // Drains every packet the encoder has ready. EAGAIN means it needs more input; EOF means
        // it is fully flushed.
        r = avcodec_receive_packet(ctx, packet_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        if (r < 0)
            fail(std::string("Encoding failed (") + ctx->codec->name + "): " + avErrorText(r), avErrorText(r));
        if (picture_ && ctx == picture_->encoder()) {
            size_t size = 0;
            // For the picture encoder, the first 4 bytes of the quality side data are a
            // little-endian lambda. For example, lambda 2950 gives 2950 * 100 / 118 = 2500
            // (FF_QP2LAMBDA is 118), that is a QP of 25.00.
            if (uint8_t* q = av_packet_get_side_data(packet_.get(), AV_PKT_DATA_QUALITY_STATS, &size);
                q && size >= 4)
                d_.qualityX100 = int64_t(AV_RL32(q)) * 100 / FF_QP2LAMBDA;
        }
        av_packet_rescale_ts(packet_.get(), ctx->time_base, st->time_base);
        packet_->stream_index = st->index;
        // The packet's end time in microseconds; a negative duration counts as 0. currentUs only
        // moves forward, so an earlier packet from another stream never sets it back.
        int64_t endUs = toMicroseconds(packet_->pts + std::max<int64_t>(packet_->duration, 0), st->time_base);
        r = av_interleaved_write_frame(out_.get(), packet_.get());
        if (r < 0)
            fail("Writing the output failed: " + avErrorText(r), avErrorText(r));
        if (endUs > d_.currentUs)
            d_.currentUs = endUs;
        if (out_->pb)
            d_.sizeBytes = avio_tell(out_->pb);
    }
}

SubtitleTrack* TaskRun::subtitleFor(int input, int stream) const
{
    for (const auto& t : subtitles_)
        if (t->input() == input && t->stream() == stream)
            return t.get();
    return nullptr;
}

SoundTrack* TaskRun::trackFor(int input, int stream) const
{
    // A joined part's sound stream feeds the track of its place among the part's streams; a
    // source that says nothing of its streams gives one.
    if (d_.join) {
        // For a joined part, the stream's place in the part's sound list picks the track; a stream
        // not in the list maps to place 0. For example, with sound {1, 3}, stream 3 gives k = 1
        // and so tracks_[1].
        const std::vector<int>& sound = reader_.partOf(input)->sound;
        const auto at = std::find(sound.begin(), sound.end(), stream);
        const size_t k = at == sound.end() ? 0 : static_cast<size_t>(at - sound.begin());
        return k < tracks_.size() ? tracks_[k].get() : nullptr;
    }
    // Otherwise the exact input and stream pair wins. If there is no match, an input with exactly
    // one track uses that track; with two or more, the frame is dropped.
    SoundTrack* only = nullptr;
    int count = 0;
    for (const auto& t : tracks_) {
        if (t->input() != input)
            continue;
        if (t->stream() == stream)
            return t.get();
        only = t.get();
        ++count;
    }
    return count == 1 ? only : nullptr;
}

void TaskRun::soundHook(int64_t ptsUs, uint8_t* s16, int samples, int rate, int channels)
{
    try {
        // The byte count assumes interleaved 16-bit samples. For example, 1024 samples in stereo
        // give 1024 * 2 * 2 = 4096 bytes. Any exception from the hook becomes a TaskFailure.
        enc_.OnAudioOutputHook(&enc_, index_, ptsUs, s16, samples * channels * 2, rate, channels, AV_SAMPLE_FMT_S16);
    } catch (const std::exception& e) {
        fail(std::string("Audio hook failed: ") + e.what());
    } catch (...) {
        fail("Audio hook failed");
    }
}

bool TaskRun::done() const
{
    // The picture side is done when there is no picture, the track is done, or the reader says the
    // video has ended. The sound side is done when the audio has ended or every track is done;
    // all_of is true for no tracks.
    return (!picture_ || picture_->done() || reader_.videoEnded()) &&
           (reader_.audioEnded() || std::all_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t->done(); }));
}

void TaskRun::run()
{
    fileUtf8_ = d_.outputFile.toStdString();
    if (!d_.hasOutput)
        fail("The task has no output");
    if (d_.inputs.empty())
        fail("The task has no input");
    packet_ = makePacket();
    bool hasVideo = false, hasAudio = false;
    if (d_.join) {
        hasVideo = d_.inputs[0].source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        for (auto& in : d_.inputs)
            hasAudio |= in.source->facts().defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
    } else {
        const StreamPlan plan = chooseStreams(d_);
        // A plan that leaves a requested stream out fails the task rather than writing fewer
        // tracks.
        if (!plan.leftOut.empty())
            fail(plan.leftOut);  // never fewer tracks than asked for, in silence
        hasVideo = plan.video.input >= 0;
        hasAudio = !plan.audio.empty();
    }
    std::string error;
    // planOutput fills plan_ with the format and encoders, using whether any video or sound will
    // be read.
    if (!planOutput(fileUtf8_, o_, hasVideo, hasAudio, plan_, error))
        fail(error);
    setupStreams();
    openOutput();

    MediaFrame mf;
    int input = 0;
    // The loop stops when the task is stopped, when the tracks are done, or when waitWhilePaused
    // returns false.
    while (!enc_.stop_ && !done()) {
        if (!enc_.waitWhilePaused())
            break;
        int r = reader_.read(mf, input);
        if (r == AVERROR_EOF)
            break;
        // AVERROR_EXIT counts as a stop only when stop_ is set; otherwise it is reported as a
        // failure below.
        if (r == AVERROR_EXIT && enc_.stop_)
            break;
        if (r < 0) {
            const std::string why = reader_.error();
            if (why.empty())
                fail("Reading the input failed: " + avErrorText(r), avErrorText(r));
            fail(why);
        }
        // Picture frames are read even without a picture track and are then ignored.
        if (mf.type == AVMEDIA_TYPE_VIDEO) {
            if (picture_) {
                picture_->take(std::move(mf.frame));
                d_.frames = picture_->frames();
            }
        } else if (mf.type == AVMEDIA_TYPE_AUDIO) {
            if (SoundTrack* t = trackFor(input, mf.stream))
                t->take(mf.frame.get());
        } else if (mf.type == AVMEDIA_TYPE_SUBTITLE) {
            if (SubtitleTrack* t = subtitleFor(input, mf.stream))
                t->take(mf.packet.get());
        }
        // Empties the frame so that the next read starts afresh.
        mf.frame.reset();
        mf.packet.reset();
    }
    // Flush filters and encoders; a stopped task still gets a playable file.
    if (picture_) {
        // The stop flag goes to finish so a stopped task can still close its picture stream.
        picture_->finish(enc_.stop_);
        d_.frames = picture_->frames();
    }
    for (auto& t : tracks_)
        t->finish();
    // The trailer is written after a stop too, which keeps the file playable.
    TaskFailure::check(av_write_trailer(out_.get()), "Finishing the output failed");
    if (out_->pb)
        d_.sizeBytes = avio_tell(out_->pb);
    // A run that was not stopped but encoded neither a picture nor any sample fails, even though
    // the file was written.
    if (!enc_.stop_ && (!picture_ || picture_->frames() == 0) &&
        std::none_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t->samplesEncoded() > 0; }))
        fail("Nothing could be decoded from the input");
}

void runTask(TFFEncoder& encoder, TEncoderTask& task, int taskIndex)
{
    // Releases the task's sources on every way out of runTask.
    struct Release {
        TaskData& d;
        ~Release() { d.releaseSources(); }
    } release{*task.data};
    // A released source is null, so a task that has run once cannot run again.
    for (auto& in : task.data->inputs)
        if (!in.source)
            throw TaskFailure("The task has already run");
    TaskRun run(encoder, task, taskIndex);
    // TaskFailure passes through unchanged; any other std::exception is wrapped with its message.
    try {
        run.run();
    } catch (const TaskFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw TaskFailure(e.what());
    }
}

}  // namespace media
