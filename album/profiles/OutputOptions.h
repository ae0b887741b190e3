#pragma once
// An album profile line (caption "||" force-format "&" extension "@" frame-size "&" video "&"
// frame-rate "&" audio "+" choice lists) turned into the encoder's output fields, and the rules
// that turn those fields into the output option text (ffmpeg command-line syntax). All numbers
// are written in the C locale. Window-free: the making run applies what these return.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace album {

// Output fields; empty means not set.
struct OutputFields {
    QString LForceFormat, LFileExt, LFrameSize, LVideoCodec, LFrameRate, LAudioCodec;
    QString LAudioBitrate, LAudioSampleRate, LAudioChannels, LFrameAspectRatio, LVideoFilters;
};

// The encoder's output options as the album maker fills them: Options holds the options, each
// appended with one leading blank.
struct OutputOptionsRecord {
    QByteArray Options;
    bool VideoOutputHook = false;
    int VideoHookBitsPixel = 32;
};

void AppendOutputOption(OutputOptionsRecord& p, const QString& option);

// Fills the fields from the line; a disc target ("pvcd", "nvcd", "svcd", "pdvd", "ndvd" as the
// whole force-format) appends its -target option and is cleared from LForceFormat.
OutputFields SetOutputOptions(OutputOptionsRecord& p, const QString& line);

// True when the video can only be made at the profile's own frame size: a disc target, or an
// encoder that takes only its standard sizes (H.263).
bool FrameSizeIsFixed(const OutputOptionsRecord& p, const OutputFields& f);

// The display aspect a disc target's players expect: "16:9" when the profile's caption says
// so, else "4:3"; empty when the profile makes no disc.
QString DiscDisplayAspect(const OutputOptionsRecord& p, const QString& profileLine);

// "16:9" for 16/9, "2" for 2, "3 : 4" for 0.75; "262:175" and "227:151" read "3:2", "39:22" and
// "55:31" read "16:9". A ratio that is not a finite number gives an empty text.
QString AspectRatioText(double x);

// "." + the profile's file extension.
QString GetOutputFileExt(const QString& line);

// The first name "<base><n><ext>" (n omitted for the first) that nothing in the folder (with
// its "/") has, fitted to the file system's 255 bytes.
QString FreeOutputFileName(const QString& folder, const QString& base, const QString& ext);

// What the option text depends on besides the fields.
struct OptionTextInputs {
    int64_t timeLength = 0;  // T, microseconds
    int fitMode = 0;         // 0 frame, 1 picture, 2 picture turned
    int frameWidth = 0, frameHeight = 0;
    int ImageWidth = 0, ImageHeight = 0;
    int OrgImageWidth = 0, OrgImageHeight = 0;
    int CPUCount = 1;
    QString displayAspect;  // a disc's own display aspect: written as it is, no stretch
};

struct OptionTextResult {
    bool StretchForAspect = false;
};

// Appends the output options in their fixed order and fills LVideoFilters and
// LFrameAspectRatio. The aspect is written without blanks ("-aspect 3:4"); an aspect of an empty
// size is left out.
OptionTextResult AppendOutputOptionText(OutputOptionsRecord& p, OutputFields& f, const OptionTextInputs& in);

}  // namespace album
