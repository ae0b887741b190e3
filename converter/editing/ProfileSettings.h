#pragma once
// The profile editor's rules without its window: how a profile line fills the eight boxes,
// how the boxes build the line back, which typed values and titles are accepted, and where
// user profiles and profiles saved as default are written (the per-user profile data file,
// never the program folder).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace common {
class IniFile;
}

namespace converter::editing {

// One of the combo boxes: its items, the chosen one and the text it shows.
struct ProfileBox {
    QStringList items;
    int index = -1;
    QString text;
};

// The boxes of the editor as a profile line fills them.
struct ProfileBoxes {
    ProfileBox resolution, videoEncoder, frameRate, videoBitRate;
    ProfileBox sampleRate, audioEncoder, audioBitRate;
    int channel = 2;            // 0 the input's, 1 mono, 2 stereo
    bool videoEnabled = false;  // some video box has items
};

// GetProfileOptions: the boxes of a line. originalText is the UI text shown for "Original".
ProfileBoxes GetProfileOptions(const QString& line, const QString& originalText);

// What the boxes show when the line is built.
struct ProfileBoxTexts {
    QString resolution, videoEncoder, frameRate, videoBitRate;
    QString sampleRate, audioEncoder, audioBitRate;
    int channel = 2;
    bool videoEnabled = true;
};

// The boxes that can fail validation, in the order they are checked.
enum class ProfileBoxField { None, Resolution, FrameRate, VideoBitRate, AudioBitRate };

// The first box whose text is refused (the video ones only while the video group is
// enabled): a frame size must be two positive integers around "*", a frame rate and an
// audio bit rate positive numbers, a video bit rate a positive integer; the "Original" text
// is accepted for each.
ProfileBoxField ValidateProfileBoxes(const ProfileBoxTexts& boxes, const QString& originalText);
// A frame size "W*H" with both sides positive integers.
bool ValidFrameSize(const QString& text);

// SaveProfileOptions' building: the grid line with its selected values from the boxes. A
// value the user chose that its choice list lacks is added to that list (frame size, frame
// rate, video and audio bit rate; never sample rates or encoders).
QString BuildProfileLineFromBoxes(const QString& gridLine, const ProfileBoxTexts& boxes,
                                  const QString& originalText);

// The line without its section and key cells (what the data file keeps).
QString ProfileLineValue(const QString& line);
// A full line: section || key || value.
QString FullProfileLine(const QString& section, const QString& key, const QString& value);

// A title becomes an INI key: it must not be empty, begin with a blank or ";", nor hold "=",
// "[", "]", "|" or a control character (a line break would add a line to the file).
bool AcceptableProfileTitle(const QString& title);

// The line of a user profile saved under a title from a source line: the user section, the
// title as key and title, then the source from its caption cell on.
QString UserProfileLine(const QString& userSection, const QString& title, const QString& sourceLine);

// The per-user profile data file, written with the same key as the reader's.
class UserProfileFile {
public:
    UserProfileFile(QString fileName, uint32_t key);
    const QString& fileName() const { return fileName_; }

    // Writes a value (a line without section and key) scrambled under the key. The user
    // section (ownSection) gets its picture index "ii" first when the file lacks it: the
    // reader takes a section's first key for it, so the first profile is read back too. A
    // shipped section keeps the program folder's picture.
    // Each change is one replacement of the file; false when it cannot be written (then the
    // file is as it was).
    bool write(const QString& section, const QString& key, const QString& value, bool ownSection);
    // A user profile under a new key: the old key goes, the value is written under the new.
    bool rename(const QString& section, const QString& oldKey, const QString& newKey, const QString& value);
    bool remove(const QString& section, const QString& key);

private:
    bool change(const QString& section, bool ownSection,
                const std::function<void(common::IniFile&, const QString&)>& edit, const QString& value);

    QString fileName_;
    uint32_t key_;
};

}  // namespace converter::editing
