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

// The selected values of a profile line, typed.
struct TOutputProfileOptions {
    QString FileFormats;    // the format key ("mp4", "ipod4", "pdvd", ...)
    QString Formats;        // container name; the output extension is its lower case
    QString V_Encoder;
    QString V_Resolution;   // "W*H"; empty keeps the input's
    // The two numbers of V_Resolution (before and after the first "*"); 0 when the profile
    // keeps the input's size or a number does not parse.
    int V_Width = 0;
    int V_Height = 0;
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

// A task's profile line: the text as chosen (stored files keep it) and the record parsed from
// it once, when the line is set. Everything that reads the task's profile reads the record;
// the text is never parsed again.
class ProfileLine {
public:
    ProfileLine() { *this = QString(); }
    ProfileLine(const QString& line) { *this = line; }   // a line given is a line parsed
    ProfileLine& operator=(const QString& line);

    const QString& text() const { return text_; }
    const TOutputProfileOptions& options() const { return options_; }
    bool isEmpty() const { return text_.isEmpty(); }

    friend bool operator==(const ProfileLine& a, const ProfileLine& b) { return a.text_ == b.text_; }
    friend bool operator==(const ProfileLine& a, const QString& b) { return a.text_ == b; }

private:
    QString text_;
    TOutputProfileOptions options_;
};

// "." + the container name in lower case.
QString GetProfileExt(const TOutputProfileOptions& profile);
// The channel count the profile asks for (0 keeps the input's).
int GetFileOutPutChannels(const TOutputProfileOptions& profile);
// Total bit rate of the profile in bit/s (audio + video; parts at 0 or below count nothing).
int GetVedioBitRate(const TOutputProfileOptions& profile);

// A profile line taken apart around its selected values: joining the parts gives the line back.
struct ProfileLineParts {
    QString head;        // everything up to and including the "@" after the image index
    QStringList values;  // the eight selected values (missing ones empty)
    QString lists;       // the choice lists: the text after the first "+" of the rest
    bool hasLists = false;
};
ProfileLineParts SplitProfileLine(const QString& line);
QString JoinProfileLine(const ProfileLineParts& parts);

// The line with its selected values set from the typed record: a field whose value the record
// does not change keeps its text; a changed one is written so that it reads back as the
// record's (a size or frame rate that keeps the input's as "Original"). The record and the
// text of a line built this way never disagree.
QString RebuildProfileLine(const QString& line, const TOutputProfileOptions& values);

// The cells of a line split at "||" (the last cell holds image index, format and values).
QStringList ProfileLineCells(const QString& line);
// The profile's title: the third cell of a full line.
QString ProfileLineTitle(const QString& line);
// The picture number of a profile: the integer before the first "&" of the given cell
// (0 when it is not a number).
int ProfileImageIndex(const QString& cell);

}  // namespace converter
