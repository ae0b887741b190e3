/*
 * Turns one input file name into a task in two steps. ProbeSource opens the file with the decoder
 * and fills fresh settings from the edit defaults and the input facts. It checks the profile
 * against the source and tries the built option records on a probe encoder task, which it removes
 * again. AddProbedFileNode takes a Ready result, picks an output name unique in the tree, clones a
 * node from the record and moves the settings into it. The result is passed by move, so its
 * settings end up owned by the node.
 */
#include "converter/queue/sources/SourceProbe.h"

#include "common/FileNameBytes.h"

#include "converter/queue/model/EditFit.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/options/SourceFit.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/UniqueOutputName.h"
#include "converter/queue/sources/AudioTrackTexts.h"
#include "converter/queue/sources/InputFacts.h"
#include "converter/queue/sources/SubtitleBeside.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/media/input/Decoder.h"

#include <QFileInfo>

namespace converter {

QString ProbeOutputSize(double lengthUs, int videoBitrate, int audioBitrate)
{
    // Truncates to whole seconds first: 90.9 s at 1 000 000 + 128 000 bit/s gives 90 × 1 128 000 /
    // 8 / 1000 / 1024 ≈ 12.39, so "12.39MB".
    const int64_t seconds = int64_t(lengthUs) / 1000000;
    const double mb = double(seconds) * (double(videoBitrate) + double(audioBitrate)) / 8 / 1000 / 1024;
    return QString::asprintf("%.2fMB", mb);
}

ProbedSource ProbeSource(const QString& fn, const ProbeContext& context,
                         media::TFFEncoder& probeEncoder)
{
    ProbedSource result;
    result.fileName = fn;

    media::Decoder decoder;
    // A file the decoder cannot load is Rejected, with no error text, unlike the Refused cases
    // below.
    if (!decoder.loadFile(fn)) {
        result.outcome = ProbedSource::Outcome::Rejected;
        return result;
    }
    // Names are Unicode here: the refusal of non-ASCII paths on non-Chinese systems existed
    // for the Windows ANSI code page only and does not apply.
    const media::FileStreamInfo info = decoder.fileStreamInfo();

    // Each probe gets its own settings, made from the context's edit defaults and held by
    // unique_ptr until they move into rec.
    auto set = std::make_unique<TOutFileSet>(context.editDefaults);
    set->ProfileStr = context.profileLine;
    set->cbxProfile1ItemIndex = context.categoryIndex;
    set->cbxProfile2ItemIndex = context.profileIndex;
    set->FileName = fn;
    // The facts are read before the profile check, because that check reads them from set.
    ReadInputFacts(info, fn, *set);
    // The defaults were made on no picture of this file.
    FitCopiedEditsInto(*set, {});

    // A profile that cannot convert this source is refused in the user's terms, before the
    // engine would name its scratch output.
    const QString mismatch = ProfileMismatch(*set, QFileInfo(common::readableFileName(fn)).fileName());
    if (!mismatch.isEmpty()) {
        result.outcome = ProbedSource::Outcome::Refused;
        result.errorText = mismatch;
        return result;
    }

    media::TInputOptions in;
    media::TOutputOptions out;
    OutputOptionContext optionContext;
    optionContext.outputFolder = context.outputFolder;
    optionContext.aacEncoderName = GetAACEncoderName();
    // A builder from the context wins; otherwise TaskProbeOptions is used with the output folder
    // and the AAC encoder name.
    const ProbeOptionsBuilder build = context.buildOptions ? context.buildOptions : TaskProbeOptions(optionContext);
    if (!build(*set, in, out)) {
        result.outcome = ProbedSource::Outcome::Refused;
        result.errorText = QStringLiteral("Cannot convert, error: ");
        return result;
    }

    // The probe task checks that the task can be set up; it is never started, so no output
    // file is made.
    const int task = probeEncoder.AddTask(in.FileName.isEmpty() ? fn : in.FileName, in);
    if (task < 0) {
        result.outcome = ProbedSource::Outcome::Refused;
        result.errorText = QStringLiteral("File open error! ") + probeEncoder.LastErrMsg();
        return result;
    }
    // Once AddTask succeeds, both the failure path and the success path remove the task, so the
    // probe encoder holds no task of this probe afterwards.
    if (probeEncoder.SetOutput(task, out.FileName, out) < 0) {
        result.errorText = QStringLiteral("Cannot convert, error: ") + probeEncoder.LastErrMsg();
        probeEncoder.RemoveTask(task);
        result.outcome = ProbedSource::Outcome::Refused;
        return result;
    }
    probeEncoder.RemoveTask(task);

    TMyRec& rec = result.rec;
    rec.InputFileName = fn;
    const double fileDuration = info.duration == media::kNoTime ? 0.0 : double(info.duration);
    // The size estimate uses the clip's length when the output is clipped, else the file duration,
    // with kNoTime counting 0.
    rec.InputLength = out.EnableCliped ? double(out.mTimeLength) : fileDuration;
    rec.OutputSize = ProbeOutputSize(rec.InputLength, out.mVideoBitrate, out.mAudioBitrate);
    rec.Length = fileDuration;
    rec.FileExt = GetProfileExt(set->ProfileStr.options());
    rec.ImageIndex = TaskKind::MediaFile;
    rec.TitleIndex = -1;
    // FileType is 0 when video is disabled, 2 for a still-picture demuxer and 1 otherwise.
    rec.FileType = out.mDisableVideo ? 0 : (IsPictureFormat(info.formatName) ? 2 : 1);

    GetMediaInfoAudioLang(fn, info.audioStreamCount, rec.Length, rec.AudioList);
    // heldLength adjusts the length and InputLength then takes it, so the clipped length fed only
    // the size estimate.
    rec.Length = double(media::heldLength(info, int64_t(rec.Length)));
    rec.InputLength = rec.Length;
    AppendDecoderAudioTexts(info, rec.AudioList);

    if (context.autoLoadSubtitle) {
        result.subtitleLookedUp = true;
        // subtitleLookedUp records that the search ran even when it found nothing, so the node
        // step can tell "not searched" from "none found".
        result.subtitleFile = FindSubtitleBeside(fn);
    }

    set->IFP_FileIndex = TaskKind::MediaFile;
    rec.OutFileSet = std::move(set);
    result.outcome = ProbedSource::Outcome::Ready;
    return result;
}

TaskNode* AddProbedFileNode(TaskTree& tree, ProbedSource&& probed, const QString& outputFolder)
{
    // Only a Ready result that still owns its settings makes a node; otherwise null is returned
    // and the tree is untouched.
    if (probed.outcome != ProbedSource::Outcome::Ready || !probed.rec.OutFileSet)
        return nullptr;
    TMyRec& rec = probed.rec;
    QString folder = outputFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A name that is not UTF-8 is read as Latin-1 for its output ("caf\xe9" gives "café").
    const QString wanted = folder + QFileInfo(common::readableFileName(rec.InputFileName)).completeBaseName() + rec.FileExt;
    rec.OutputFileName = MakeUniqueOutputName(
        wanted, [&tree](const QString& path) { return tree.isOutputFileInList(path); });

    TaskNode* node = CloneTaskNode(tree, rec, nullptr);
    TMyRec& made = node->data();
    // The settings move into the node after cloning, leaving probed.rec without them. The chosen
    // output name and the task kind are then written into them.
    made.OutFileSet = std::move(rec.OutFileSet);
    made.OutFileSet->OutputFileName = rec.OutputFileName;
    made.OutFileSet->IFP_FileIndex = TaskKind::MediaFile;
    made.Caption = QFileInfo(rec.OutputFileName).completeBaseName();
    if (probed.subtitleLookedUp) {
        made.OutFileSet->SubtitleFile = probed.subtitleFile;
        // A subtitle is enabled only when a file was found; without a lookup the settings'
        // subtitle fields stay as they were made.
        made.OutFileSet->SubtitleEnabled = !probed.subtitleFile.isEmpty();
    }
    made.FileType = rec.FileType;
    made.AudioList = rec.AudioList;
    made.InputLength = rec.InputLength;
    made.Length = rec.Length;
    // A single change notice goes out after every field is set.
    tree.notifyChanged(node);
    return node;
}

}  // namespace converter
