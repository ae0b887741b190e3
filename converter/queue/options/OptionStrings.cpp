/*
 * Turns a task's settings and its profile into the option records the media layer reads.
 * SetInputOptions writes the input's option text. SetOutputOptions writes the output's option
 * text, its bitrates, cut length, overlay settings and file name. It first gathers codec, size,
 * sample rate, channel and frame-rate choices from the profile, lets the encoder, the extension
 * and the disc key override them, and collects the picture filters into one chain. Only after that
 * does it append each choice as a flag. It also writes back into the task: the output name,
 * ReplacesOldOutput, cleared overlay-picture settings and pad texts reset to "0".
 */
#include "converter/queue/options/OptionStrings.h"

#include "common/FileNameFit.h"
#include "common/SameFile.h"
#include "common/TimeText.h"
#include "converter/queue/options/DiscNorm.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "platform/media/pictures/PictureReader.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace converter {
namespace {

// Callers treat 0 as "no value": empty, unreadable, infinite or NaN text all give 0. For example,
// " 29.97 " gives 29.97 and "abc" gives 0.
double numberOrZero(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // QString reads the C locale only
    return ok && std::isfinite(v) ? v : 0.0;
}

// Rounding to the nearest integer, halves to even, like the rest of the program's arithmetic.
int64_t roundEven(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default, so 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

QString fixed3(double v)
{
    return QString::asprintf("%.3f", v);  // asprintf formats in the C locale
}

// Gives the H.264 profile and level flags for a device key, and sets fmt to "ipod" for any key
// containing "ipod". Apart from the fixed names, an ipod key is read by position: the fifth
// character picks the profile and the next two the level, so "ipod131" gives "-vprofile main
// -level 31". Unknown ipad keys and other devices give nothing, except "psp".
QString h264ProfileOptions(const QString& key, QString& fmt)
{
    if (key.contains(QLatin1String("ipod"))) {
        fmt = QStringLiteral("ipod");
        if (key == QLatin1String("ipod"))
            return QStringLiteral("-vprofile baseline");
        if (key == QLatin1String("ipod4"))
            return QStringLiteral("-vprofile main  -level 31");
        if (key == QLatin1String("ipod5"))
            return QStringLiteral("-vprofile high -level 41");
        // A fifth character other than 0, 1 or 2, or no fifth character at all, falls back to
        // baseline with no level.
        const QChar kind = key.size() > 4 ? key.at(4) : QChar();
        QString profile;
        if (kind == u'0')
            profile = QStringLiteral("baseline");
        else if (kind == u'1')
            profile = QStringLiteral("main");
        else if (kind == u'2')
            profile = QStringLiteral("high");
        else
            return QStringLiteral("-vprofile baseline");
        // A short key has no level digits: then no level at all rather than an empty value.
        const QString level = key.mid(5, 2).trimmed();
        if (level.isEmpty())
            return QStringLiteral("-vprofile ") + profile;
        return QStringLiteral("-vprofile ") + profile + QStringLiteral(" -level ") + level;
    }
    if (key.contains(QLatin1String("ipad"))) {
        if (key == QLatin1String("ipad"))
            return QStringLiteral("-vprofile main");
        if (key == QLatin1String("ipad2"))
            return QStringLiteral("-vprofile high");
        return {};
    }
    if (key == QLatin1String("psp"))
        return QStringLiteral("-subq 6 -trellis 0 -bf 0 -refs 1 -vprofile main -level 30");
    return {};
}

}  // namespace

QString ShortestDecimal(double value)
{
    return QString::number(value, 'g', 15);
}

void SetInputOptions(media::TInputOptions& options, const TOutFileSet& task)
{
    // Starts from a default record so that nothing from the previous task carries over; only the
    // file name and the option text are filled in.
    options = media::TInputOptions{};
    options.FileName = task.FileName;
    QString o;
    if (!task.IFP_ForceFormat.isEmpty())
        o += QStringLiteral(" -f ") + task.IFP_ForceFormat;
    if (task.IFP_ACodecIslibfaad)
        o += QStringLiteral(" -c:a aac");
    if (task.IFP_ACodecIswmalossless)
        o += QStringLiteral(" -strict experimental");
    // The seek is written before the input only for a cut whose range is not empty.
    // SetOutputOptions adds the matching -t length from the same two values.
    if (task.chkCutClipChecked && task.trcPreviewSelStart < task.trcPreviewSelEnd)
        o += QStringLiteral(" -ss ") + common::FormatMicroseconds(task.trcPreviewSelStart);
    options.Options = o.toStdString();
}

// Copies the picture and text overlay settings into the output options. The picture comes from the
// task's stored AddBitmap, or failing that from its file. If neither yields a picture, the picture
// overlay is switched off in both the options and the task, so the task no longer asks for it.
void CopyOverlaySettings(media::TOutputOptions& options, TOutFileSet& task)
{
    options.AddImgEnabled = task.chkAddImageChecked;
    options.AddImageFileName = task.edtImageFileText;
    options.AddImageLeft = task.sEdAddImageLeftValue;
    options.AddImageTop = task.sEdAddImageTopValue;
    options.AlphaBlendValue = task.edtAlphaBlendValue;
    options.TransparentColor = task.btnTransparentColorColorValue;
    options.AddImgStartTime = task.AddImgStartTimeValue;
    options.AddImgEndTime = task.AddImgEndTimeValue;
    options.FBitmapImg = QImage();
    if (task.chkAddImageChecked) {
        QImage picture = task.AddBitmap;
        if (picture.isNull() && !task.edtImageFileText.isEmpty())
            picture = media::readPicture(task.edtImageFileText);
        if (!picture.isNull())
            options.FBitmapImg = picture.convertToFormat(QImage::Format_ARGB32);   // with its transparency
        if (options.FBitmapImg.isNull()) {
            task.chkAddImageChecked = false;
            task.edtImageFileText.clear();
            task.AddBitmap = QImage();
            options.AddImgEnabled = false;
            options.AddImageFileName.clear();
        }
    }
    options.AddTxetEnabled = task.chkAddTextChecked;
    options.AddTxet = task.edtAddTextText;
    options.AddTextLeft = task.sEdAddTextLeftValue;
    options.AddTextTop = task.sEdAddTextTopValue;
    options.AddTextFontDalogName = task.TextFontDalog.name;
    options.AddTextFontDalogSize = task.TextFontDalog.size;
    options.AddTextFontDalogColor = static_cast<int>(task.TextFontDalog.color);
    const FontStyle& st = task.TextFontDalog.style;
    // Packs the font style into bits: bold 1, italic 2, underline 4, strike-out 8, so bold italic
    // gives 3.
    options.AddTextFontDalogStyle = (st.bold ? 1 : 0) | (st.italic ? 2 : 0) | (st.underline ? 4 : 0) |
                                    (st.strikeOut ? 8 : 0);
    options.AddTextStartTime = task.AddTextStartTimeValue;
    options.AddTextEndTime = task.AddTextEndTimeValue;
    options.AudioFilterChennls = task.AudioFilterChennls;
    // Positions are on the picture as the preview shows it: turned.
    const bool turned = task.RotateDegree == 1 || task.RotateDegree == 2;
    // For example, a 1920x1080 source turned a quarter turn gives an overlay frame 1080 wide and
    // 1920 high.
    options.OverlayFrameWidth = turned ? task.IFP_VideoHeight : task.IFP_VideoWidth;
    options.OverlayFrameHeight = turned ? task.IFP_VideoWidth : task.IFP_VideoHeight;
}

// Moves the task's output into the context's folder under its current file name, or "~temp" plus
// ext when it has none. That name is kept when it is free and not an input, or when it exists,
// overwriting was confirmed and it is not an input. Otherwise the base is refitted with ext and
// then tried with _1, _2 and so on, until it hits neither an existing file nor an input. For
// example, an existing out.mp4 without confirmation becomes out_1.mp4. The result is stored back
// in the task.
QString ChooseOutputFileName(TOutFileSet& task, const QString& ext, const OutputOptionContext& context)
{
    QString folder = context.outputFolder;
    // Adds a trailing slash so the folder and the name join; an empty folder leaves the name
    // relative.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (task.OutputFileName.isEmpty())
        task.OutputFileName = folder + QStringLiteral("~temp") + ext;
    // Keeps only the file name of the stored path, so a name that pointed into another folder
    // moves into this one.
    task.OutputFileName = folder + QFileInfo(task.OutputFileName).fileName();
    const QString out = task.OutputFileName;

    // Counts as an input the task's own source, any queued task's input, or any of the context's
    // extra inputs.
    auto isInput = [&](const QString& path) {
        if (common::sameFile(path, task.FileName) || context.queueInputs.contains(path))
            return true;
        for (const QString& in : context.moreInputs)
            if (common::sameFile(path, in))
                return true;
        return false;
    };
    // An input is never deleted nor written over, whatever the run was allowed.
    const bool input = isInput(out);
    const bool mayOverwrite = context.overwriteConfirmed && !input;
    const bool exists = QFileInfo::exists(out);
    // The old file stays until the new one is finished, which then replaces it.
    task.ReplacesOldOutput = exists && mayOverwrite;
    if (task.ReplacesOldOutput || (!exists && !input))
        return out;
    const QString base = QFileInfo(out).completeBaseName();
    QString name = folder + common::FitFileName(base, ext);
    // The loop stops only at a name that is neither on disk nor an input; n grows by one each time
    // round.
    for (int n = 1; QFileInfo::exists(name) || isInput(name); ++n)
        name = folder + common::FitFileName(base, QLatin1Char('_') + QString::number(n) + ext);
    task.OutputFileName = name;
    return name;
}

// Choices 1 to 4 give fixed ratios, and any other positive choice gives no aspect at all. Choice 0
// uses ChangeToDisplayAspectRatio when the source has a display ratio, inverted for a quarter
// turn: a ratio of "1.5" turned gives "0.666666666666667". DARChanged overrides everything with
// 16:9.
QString OutputAspectText(const TOutFileSet& task)
{
    switch (task.grpAspectRatioItemIndex) {
    case 1: return QStringLiteral("4:3");
    case 2: return QStringLiteral("16:9");
    case 3: return QStringLiteral("37:20");
    case 4: return QStringLiteral("47:20");
    default: break;
    }
    if (task.grpAspectRatioItemIndex > 0)
        return {};
    QString aspect;
    // The source ratio must be a plain number: text such as "16:9" reads as 0 here and so gives no
    // aspect.
    const double dar = numberOrZero(task.IFP_DisplayAspectRatio);
    if (dar > 0) {
        aspect = task.ChangeToDisplayAspectRatio;
        if (task.RotateDegree == 1 || task.RotateDegree == 2)
            aspect = ShortestDecimal(1.0 / dar);
    }
    if (task.DARChanged)
        aspect = QStringLiteral("16:9");
    return aspect;
}

// Reads "W:H" as W/H and a plain number as itself, so "16:9" gives 1.777…; a zero or unreadable
// side gives 0.
double AspectValue(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return numberOrZero(text);
    const double num = numberOrZero(text.left(colon)), den = numberOrZero(text.mid(colon + 1));
    return num > 0 && den > 0 ? num / den : 0;
}

// Join is the only field kept from what the record held before; every other field starts from its
// default. Flags are collected into opts and picture filters into vf, and vf goes out as a single
// -vf near the end.
void SetOutputOptions(media::TOutputOptions& options, TOutFileSet& task, const OutputOptionContext& context)
{
    const TOutputProfileOptions& profile = task.ProfileStr.options();
    // p is a copy, so the frame-rate cap below can change it without touching the task's profile;
    // the auto-bar size lookups still read the unchanged profile.
    TOutputProfileOptions p = profile;
    const bool join = options.Join;
    options = media::TOutputOptions{};
    options.Join = join;
    options.mDisableVideo = false;
    QString opts;
    auto add = [&opts](const QString& text) { opts += QLatin1Char(' ') + text; };
    QString vf;
    auto addFilter = [&vf](const QString& filter) {
        if (filter.isEmpty())
            return;
        vf = vf.isEmpty() ? filter : vf + QLatin1Char(',') + filter;
    };

    QString ext = QLatin1Char('.') + p.Formats.toLower();
    const QString key = p.FileFormats.toLower();
    QString fmt = key;
    // A key of "fix", or a key longer than 18 characters, writes no -f. Any other key is used as
    // the format unless a later branch clears or replaces it.
    if (fmt == QLatin1String("fix") || fmt.size() > 18)
        fmt.clear();
    const bool hasVideo = task.IFP_FirstVideoStreamIndex >= 0;
    QString channels, rate, size, fps, acodec, vcodec, aspect;
    // Channels are set only when the profile names a count and the source has more than one
    // channel, so a mono source never gets -ac from the profile.
    if (p.A_Channel > 0 && task.IFP_InputChannels > 1)
        channels = QString::number(p.A_Channel);
    if (p.A_SampleRate > 0)
        rate = QString::number(p.A_SampleRate);
    // An empty volume text would leave the option without its value.
    if (task.chkAudioVolumeChecked && !task.edtAudioVolumeText.trimmed().isEmpty())
        add(QStringLiteral("-vol ") + task.edtAudioVolumeText.trimmed());
    if (!p.V_Resolution.isEmpty())
        size = p.V_Resolution;
    // A real-video source is never raised above its own rate. Rates are compared in rounded
    // thousandths, so a 30 fps profile over a 25 fps source becomes "25.000".
    if (task.IFP_IsRealVideo &&
        roundEven(numberOrZero(p.V_FrameRate) * 1000) > roundEven(task.IFP_VideoFrameRate * 1000))
        p.V_FrameRate = fixed3(task.IFP_VideoFrameRate);
    // With no profile rate the source's own rate is kept, written to three decimals.
    fps = !p.V_FrameRate.isEmpty() ? p.V_FrameRate : fixed3(task.IFP_VideoFrameRate);
    aspect = OutputAspectText(task);
    if (p.V_BitRate > 0) {
        // mVideoBitrate is in bits per second while the flag is in kilobits, so 1500 gives 1500000
        // and "-b:v 1500k".
        options.mVideoBitrate = p.V_BitRate * 1000;
        add(QStringLiteral("-b:v ") + QString::number(p.V_BitRate) + QLatin1Char('k'));
    }
    if (p.A_BitRate > 0) {
        // The audio bitrate may be fractional: 128 gives 128000 and "-b:a 128k".
        options.mAudioBitrate = static_cast<int>(roundEven(p.A_BitRate * 1000));
        add(QStringLiteral("-b:a ") + ShortestDecimal(p.A_BitRate) + QLatin1Char('k'));
    }
    if (!p.V_Encoder.isEmpty()) {
        const QString v = p.V_Encoder.toLower();
        // DivX writes its own mpeg4 flags and tag directly, so vcodec stays empty unless the
        // extension sets it later.
        if (v == QLatin1String("divx")) {
            add(QStringLiteral("-c:v mpeg4 -tag:v DIVX -vstrict unofficial"));
        } else if (v == QLatin1String("xvid")) {
            vcodec = QStringLiteral("libxvid");
        } else if (v == QLatin1String("x264") || v == QLatin1String("h264")) {
            vcodec = QStringLiteral("libx264");
            // The H.264 flags depend on the format key, and reading them may also turn fmt into
            // "ipod".
            const QString h264 = h264ProfileOptions(key, fmt);
            if (!h264.isEmpty())
                add(h264);
        } else if (v == QLatin1String("msmpeg4v3")) {
            vcodec = QStringLiteral("msmpeg4");
        } else if (v == QLatin1String("realvideo")) {
            vcodec = QStringLiteral("rv10");
        } else if (v == QLatin1String("flv video")) {
            vcodec = QStringLiteral("flv");
        } else if (v == QLatin1String("dvvideo")) {
            // DV fixes PAL DV: 720*576 and two channels, and below, 16-bit PCM audio whenever an
            // audio encoder is named.
            vcodec = QStringLiteral("dvvideo");
            add(QStringLiteral("-target pal-dv"));
            size = QStringLiteral("720*576");
            channels = QStringLiteral("2");
        } else if (v == QLatin1String("mpeg4")) {
            vcodec = QStringLiteral("mpeg4");
            add(QStringLiteral("-g 300 -mbd rd"));
        } else {
            vcodec = v;
        }
    }
    if (!p.A_Encoder.isEmpty()) {
        const QString a = p.A_Encoder.toLower();
        if (a == QLatin1String("aac"))
            acodec = QStringLiteral("libfaac");
        else if (a == QLatin1String("mp3") || a == QLatin1String("mp3 audio"))
            acodec = QStringLiteral("libmp3lame");
        else if (a == QLatin1String("ogg")) {
            // Ogg output also drops the video.
            acodec = QStringLiteral("libvorbis");
            options.mDisableVideo = true;
        } else if (a == QLatin1String("rmaudio"))
            acodec = p.A_Encoder;
        else if (a == QLatin1String("amr_nb"))
            acodec = QStringLiteral("libopencore_amrnb");
        else
            acodec = a;
        // Runs after the encoder choice, so DV's PCM replaces whatever audio encoder the profile
        // named.
        if (vcodec == QLatin1String("dvvideo"))
            acodec = QStringLiteral("pcm_s16le");
    }
    if (IsAudioOnlyProfile(p))
        options.mDisableVideo = true;
    // A cut with a non-empty range writes its length with -t and keeps it in mTimeLength. Together
    // with the -ss that SetInputOptions writes, the output covers the span from start to end.
    if (task.chkCutClipChecked && task.trcPreviewSelEnd > task.trcPreviewSelStart) {
        options.mTimeLength = task.trcPreviewSelEnd - task.trcPreviewSelStart;
        add(QStringLiteral("-t ") + common::FormatMicroseconds(options.mTimeLength));
        add(QStringLiteral("-async 1"));
        options.EnableCliped = true;
    }
    options.WaterMarkEnabled = false;
    options.WaterMarkImageFileName.clear();
    CopyOverlaySettings(options, task);
    // The hooks are read after CopyOverlaySettings because that call may clear chkAddImageChecked
    // when no picture loads.
    options.VideoOutputHook = task.chkAddImageChecked || task.chkAddTextChecked;
    options.AudioOutputHook = task.AudioFilterChennls > 0;
    if (task.chkCopyTimestampChecked)
        add(QStringLiteral("-async 1 "));
    // FLV and SWF accept only 11025, 22050 or 44100 Hz; any other rate, or none, becomes 22050.
    if (ext == QLatin1String(".flv") || ext == QLatin1String(".swf")) {
        if (rate != QLatin1String("11025") && rate != QLatin1String("22050") && rate != QLatin1String("44100"))
            rate = QStringLiteral("22050");
    } else if (ext == QLatin1String(".ra") || ext == QLatin1String(".aiff") || ext == QLatin1String(".m4a")) {
        options.mDisableVideo = true;
    } else if (ext == QLatin1String(".psp")) {
        // Device extensions set their own codecs and rewrite ext as a suffix plus a real
        // extension, e.g. ".psp" becomes "_psp.mp4". ChooseOutputFileName uses that ext whenever
        // it makes or refits a name.
        vcodec = QStringLiteral("mpeg4");
        acodec = context.aacEncoderName;
        rate = QStringLiteral("24000");
        fps = QStringLiteral("15000/1001");
        ext = QStringLiteral("_psp.mp4");
    } else if (ext == QLatin1String(".ipod")) {
        vcodec = QStringLiteral("mpeg4");
        acodec = context.aacEncoderName;
        size = QStringLiteral("320*240");
        ext = QStringLiteral("_ipod.mp4");
    } else if (ext == QLatin1String(".rm10")) {
        vcodec = QStringLiteral("rv10");
        ext = QStringLiteral("_rv10.rm");
    } else if (ext == QLatin1String(".rm")) {
        vcodec = QStringLiteral("rv10");
        acodec.clear();
    } else if (ext == QLatin1String(".webm")) {
        vcodec = QStringLiteral("libvpx");
        acodec = QStringLiteral("libvorbis");
    } else if (ext == QLatin1String(".wmv")) {
        vcodec = QStringLiteral("wmv2");
        acodec = QStringLiteral("wmav2");
    } else if (ext == QLatin1String(".mkv")) {
        vcodec = QStringLiteral("libx264");
    } else if (ext == QLatin1String(".wma")) {
        options.mDisableVideo = true;
        acodec = QStringLiteral("wmav2");
    } else if (ext == QLatin1String(".amr")) {
        options.mDisableVideo = true;
        acodec = QStringLiteral("libopencore_amrnb");
    } else if (ext == QLatin1String(".3gp")) {
        channels = QStringLiteral("1");
        rate = QStringLiteral("8000");
    } else if (!key.isEmpty() && QStringLiteral(".vcd.svcd.dvd.vob").contains(key)) {
        // The disc keys are matched as parts of ".vcd.svcd.dvd.vob", and vob is written as a DVD.
        // PlanDisc supplies the -target, and for VCD and DVD also the size and rate; no -f is
        // written.
        const QString target = key == QLatin1String("vcd")    ? QStringLiteral("vcd")
                               : key == QLatin1String("svcd") ? QStringLiteral("svcd")
                                                              : QStringLiteral("dvd");
        fmt.clear();
        const DiscPlan disc =
            PlanDisc(target, task.grpNormItemIndex, hasVideo, task.IFP_VideoFrameRate, p.V_Resolution);
        add(QStringLiteral("-target ") + disc.target);
        if (!disc.size.isEmpty())
            size = disc.size;
        if (!disc.frameRate.isEmpty())
            fps = disc.frameRate;
    }
    // The keys with a fixed norm write their target and rate directly, whatever the source or the
    // task's norm choice.
    if (!key.isEmpty() && QStringLiteral(".pvcd.nvcd.pdvd.ndvd").contains(key)) {
        if (key == QLatin1String("pvcd")) {
            add(QStringLiteral("-target pal-vcd"));
            fps = QStringLiteral("25");
        } else if (key == QLatin1String("nvcd")) {
            fps = QStringLiteral("29.97");
            add(QStringLiteral("-target ntsc-vcd"));
        } else if (key == QLatin1String("pdvd")) {
            fps = QStringLiteral("25");
            add(QStringLiteral("-target pal-dvd"));
        } else if (key == QLatin1String("ndvd")) {
            fps = QStringLiteral("29.97");
            add(QStringLiteral("-target ntsc-dvd"));
            // An NTSC DVD also caps the max rate and the buffer at the profile's video bitrate.
            add(QStringLiteral("-maxrate ") + QString::number(p.V_BitRate) + QLatin1Char('k'));
            add(QStringLiteral("-bufsize ") + QString::number(p.V_BitRate) + QLatin1Char('k'));
        }
        fmt.clear();
    }
    // Crop and pad amounts come from the task's texts, with empty or unreadable text as 0.
    int cropL = IntOrZero(task.edtCropLeftText), cropR = IntOrZero(task.edtCropRightText);
    int cropT = IntOrZero(task.edtCropTopText), cropB = IntOrZero(task.edtCropBottomText);
    int padL = IntOrZero(task.edtPadLeftText), padR = IntOrZero(task.edtPadRightText);
    int padT = IntOrZero(task.edtPadTopText), padB = IntOrZero(task.edtPadBottomText);
    // The bars that keep the shape of a cropped picture; a script crops but never adds them.
    if (task.chkCropChecked && hasVideo) {
        // For example, cropping 10 from the top and 20 from the bottom gives bars of 15 above and
        // 15 below.
        padT = padB = (cropT + cropB) / 2;
        padL = padR = (cropL + cropR) / 2;
    }
    const int mode = task.AutoPadBlackBarOrCropLeftRight;
    // Mode 1 letterboxes to the profile's shape, with half the missing height going above and half
    // below. A 1920x800 source into a 640x360 profile needs 1920*360/640 = 1080, so each bar is
    // (1080-800)/2 = 140. The total is kept even and the task's pad texts are set to "0".
    if (mode == 1 && !task.hasAutoPadBlackBar && hasVideo) {
        const int w = GetVedioWidth(profile), h = GetVedioHeight(profile);
        if (w > 0 && w <= task.IFP_VideoWidth) {
            const int64_t bar =
                (roundEven(double(task.IFP_VideoWidth) * h / w) - task.IFP_VideoHeight) / 2;
            if (bar > 0) {
                padT = static_cast<int>(2 * ((padT + bar) / 2));
                padB = padT;
                aspect = fixed3(double(w) / h);
                task.edtPadTopText = QStringLiteral("0");
                task.edtPadBottomText = QStringLiteral("0");
            }
        }
    }
    if (mode == 2 && !task.hasAutoCropLeftRight && hasVideo) {
        const int w = GetVedioWidth(profile), h = GetVedioHeight(profile);
        if (h > 0 && h <= task.IFP_VideoHeight - cropT - cropB) {
            // Mode 2 trims the sides to the profile's shape, taking half the excess width from
            // each side. A 2560x1080 source into 640x360 needs 1080*640/360 = 1920, so n = 320 a
            // side. A negative n, from a source too narrow, becomes side bars instead.
            const int64_t n =
                (task.IFP_VideoWidth - cropL - cropR - roundEven(double(task.IFP_VideoHeight) * w / h)) / 2;
            if (n >= 0) {
                cropL = static_cast<int>(2 * ((cropL + n) / 2));
                cropR = static_cast<int>(2 * ((n + cropR) / 2));
                padL = padR = 0;
            } else {
                padL = padR = static_cast<int>(-n);
            }
            aspect = fixed3(double(w) / h);
        }
    }
    const bool anyCrop = cropL > 0 || cropR > 0 || cropT > 0 || cropB > 0;
    // Crops only for a checked crop or mode 2, only with video, and not when the task goes to a
    // script.
    const bool cropping = (task.chkCropChecked || mode == 2) && !task.toAVSFile && hasVideo;
    // For example, a 1920x1080 source with 320 taken from each side gives "crop=1280:1080:320:0".
    if (cropping && anyCrop)
        addFilter(QString::asprintf("crop=%d:%d:%d:%d", task.IFP_VideoWidth - cropL - cropR,
                                    task.IFP_VideoHeight - cropT - cropB, cropL, cropT));
    // Colour changes touch the picture only, never the black bars added after it; being the
    // same for every pixel, they give what colouring after the turn and the flips would.
    if (task.chkNegateChecked)
        addFilter(QStringLiteral("negate"));
    const int b = task.trbBrightnessPosition, c = task.trbContrastPosition;
    // Brightness and contrast go into one filter when either is non-zero; saturation gets a filter
    // of its own.
    if (b != 0 || c != 0)
        addFilter(QStringLiteral("nativeeq=%1:%2").arg(b).arg(c));
    if (task.trbSaturationPosition != 0)
        addFilter(QStringLiteral("nativehue=0:%1").arg(task.trbSaturationPosition));
    // Through a script the automatic bars come whatever the crop's bar box says, as they did
    // when the script drew them.
    const bool addBars = task.chkCropAddBarChecked || (task.toAVSFile && mode == 1);
    if ((task.chkCropChecked || mode == 1) && !task.hasAutoPadBlackBar && hasVideo && addBars) {
        // The bars wrap the cropped size when a crop was applied. For example, 1280x1080 with 14
        // above and below gives "pad=1280:1108:0:14:black".
        int w = task.IFP_VideoWidth, h = task.IFP_VideoHeight;
        if ((task.chkCropChecked || mode == 2) && anyCrop) {
            w -= cropL + cropR;
            h -= cropT + cropB;
        }
        // Each bar is rounded down to an even number, so 15 becomes 14.
        const int l = padL / 2 * 2, r = padR / 2 * 2, t = padT / 2 * 2, b = padB / 2 * 2;
        // A script's crop rounds its edges to even numbers: the bars go around what it gives.
        if ((l > 0 || r > 0 || t > 0 || b > 0) && task.toAVSFile)
            addFilter(QString::asprintf("pad=iw+%d:ih+%d:%d:%d:black", l + r, t + b, l, t));
        else if (l > 0 || r > 0 || t > 0 || b > 0)
            addFilter(QString::asprintf("pad=%d:%d:%d:%d:black", w + l + r, h + t + b, l, t));
    }
    // A size of 0 (unknown input size) is no size at all.
    if (hasVideo) {
        // A "W*H" size from the profile or an override is written as "-s WxH", so "720*576"
        // becomes "-s 720x576".
        if (!size.isEmpty()) {
            const qsizetype star = size.indexOf(QLatin1Char('*'));
            if (star >= 0)
                size[star] = QLatin1Char('x');
            add(QStringLiteral("-s ") + size);
            size.clear();
        } else if (task.IFP_VideoWidth > 0 && task.IFP_VideoHeight > 0) {
            // The source's size is that of the picture written: a quarter turn turns it too,
            // so the turned picture is not squeezed into the unturned frame.
            const bool quarter = task.RotateDegree == 1 || task.RotateDegree == 2;
            add(QString::asprintf("-s %dx%d", quarter ? task.IFP_VideoHeight : task.IFP_VideoWidth,
                                  quarter ? task.IFP_VideoWidth : task.IFP_VideoHeight));
        }
    }
    // The picture is turned, then mirrored, as the preview shows it.
    if (task.RotateDegree > 0)
        addFilter(QStringLiteral("transpose=%1").arg(task.RotateDegree));
    if (task.chkVertFlipChecked)
        addFilter(QStringLiteral("vflip"));
    if (task.chkHoriFlipChecked)
        addFilter(QStringLiteral("hflip"));
    // Deinterlace only what is flagged interlaced; progressive frames pass untouched. The
    // deinterlacer needs three lines and columns: smaller pictures (a 1x1 image) go without it.
    const bool tooSmallToDeinterlace = (task.IFP_VideoWidth > 0 && task.IFP_VideoWidth < 3) ||
                                       (task.IFP_VideoHeight > 0 && task.IFP_VideoHeight < 3);
    // This deinterlace flag is separate from the -vf chain built in vf.
    if (!tooSmallToDeinterlace)
        add(QStringLiteral("-filter:v yadif=deint=interlaced"));
    // -vn is added once, after every branch that may have disabled the video.
    if (options.mDisableVideo)
        add(QStringLiteral("-vn"));
    if (key.contains(QLatin1String("ipod")) || fmt.contains(QLatin1String("ipad")))
        fmt = QStringLiteral("ipod");
    if (!fmt.isEmpty())
        add(QStringLiteral("-f ") + fmt);
    if (!channels.isEmpty())
        add(QStringLiteral("-ac ") + channels);
    if (!rate.isEmpty())
        add(QStringLiteral("-ar ") + rate);
    if (!fps.isEmpty())
        add(QStringLiteral("-r ") + fps);
    if (!acodec.isEmpty())
        add(QStringLiteral("-c:a ") + acodec);
    if (acodec == QLatin1String("aac"))
        add(QStringLiteral("-astrict experimental"));
    if (!vcodec.isEmpty())
        add(QStringLiteral("-c:v ") + vcodec);
    if (!vf.isEmpty())
        add(QStringLiteral("-vf \"") + vf + QLatin1Char('"'));
    // Sets threads only for x264, never in a join, and only when the context allows multithreading
    // on more than one CPU.
    if (!options.Join && context.cpuThreadsCount > 1 && context.multiThreadingEncoding &&
        vcodec == QLatin1String("libx264"))
        add(QStringLiteral("-threads %1").arg(context.cpuThreadsCount));
    // The task's extra options are appended exactly as written, after the built flags.
    opts += QLatin1Char(' ') + task.MyExtOptions;
    // The name is chosen only now, using ext as the device overrides left it; -aspect and later
    // flags follow the extra options.
    options.FileName = ChooseOutputFileName(task, ext, context);
    if (!aspect.isEmpty())
        add(QStringLiteral("-aspect ") + aspect);
    // Subtitles are drawn into the picture, so none is written as a stream, except the source's
    // own where the user keeps the original: that choice keeps every stream.
    if (task.MyExtOptions != QLatin1String(" -map 0"))
        add(QStringLiteral("-sn"));
    // CBR pins the min and max rate to the video bitrate, with a buffer of 0.45875 of it, so 1500
    // gives "-bufsize 688k".
    if (task.EnabledCBR) {
        add(QStringLiteral("-minrate ") + QString::number(p.V_BitRate) + QLatin1Char('k'));
        add(QStringLiteral("-maxrate ") + QString::number(p.V_BitRate) + QLatin1Char('k'));
        add(QStringLiteral("-bufsize ") + QString::number(roundEven(p.V_BitRate * 0.45875)) + QLatin1Char('k'));
    }
    // An RGB source, or the task's RGB32 choice, writes 32-bit RGB pixels.
    if (task.IFP_Format == QLatin1String("RGB") || task.chkConvertToRGB32)
        add(QStringLiteral(" -pix_fmt rgb32"));
    options.Options = opts.toStdString();
}

}  // namespace converter
