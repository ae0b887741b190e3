#pragma once
// The profile line: every output profile as one text.
//
//   category || key || title || format key || image index & format @ selected values + lists
//
// selected values: resolution & video encoder & frame rate & video bit rate & sample rate &
// audio encoder & channels & audio bit rate; lists: the eight choice lists in the same order,
// separated by "&", items by "|". The profile data file stores each line from the title on.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace converter {

struct TOutputProfileOptions {
    QString FileFormats;    // the format key ("mp4", "ipod4", "pdvd", ...)
    QString Formats;        // container name; the output extension is its lower case
    QString V_Encoder;
    QString V_Resolution;   // "W*H"; empty keeps the input's
    QString V_FrameRate;    // empty keeps the input's
    int V_BitRate = 0;      // kbit/s
    QString A_Encoder;
    int A_SampleRate = 44100;
    uint8_t A_Channel = 2;  // 0 keeps the input's
    double A_BitRate = 64;  // kbit/s
};

// Fills o from a profile line; a missing or malformed field gives its default. Numbers are
// read in the C locale whatever the user's locale.
void ParseProfileString(const QString& line, TOutputProfileOptions& o);
TOutputProfileOptions ParseProfileString(const QString& line);

// "." + the container name in lower case.
QString GetProfileExt(const QString& line);
// The channel count the profile asks for (0 keeps the input's).
int GetFileOutPutChannels(const QString& line);
// Total bit rate of the profile in bit/s (audio + video; parts at 0 or below count nothing).
int GetVedioBitRate(const QString& line);

// The cells of a line split at "||" (the last cell holds image index, format and values).
QStringList ProfileLineCells(const QString& line);
// The profile's title: the third cell of a full line.
QString ProfileLineTitle(const QString& line);
// The picture number of a profile: the integer before the first "&" of the given cell
// (0 when it is not a number).
int ProfileImageIndex(const QString& cell);

}  // namespace converter
