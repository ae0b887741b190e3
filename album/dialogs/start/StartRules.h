#pragma once
// The start dialog's rules without a window: the totals and the visible length-policy group,
// the proposed output names, the checks of the output name when its box is left and again on
// OK, the length policy of the ticked buttons, and the checks that refuse a run before any
// dialog opens. The dialog applies what these return; StartChoices is what it hands the run.

#include "album/listfiles/AlbumTimeLine.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace album {

// What the user chose in the start dialog; the making run reads nothing else from it.
struct StartChoices {
    // 0 cancelled; 1-4 pictures longer than the music, 5-7 music at least as long, 8 none ticked.
    int OutputMode = 0;
    double PictureDelayTime = 0;     // microseconds
    double TransitionDelayTime = 0;  // microseconds
    QString OutputPath;              // folder, ends with "/"
    QString OutputFileName;          // name with extension, no folder
    int ProfileIndex = 0;
    QString Profile;                 // the chosen profile line
    bool cancelled() const { return OutputMode == 0; }
    QString outputFile() const { return OutputPath + OutputFileName; }
};

// The output folder as the names are put after it: absolute, ending with "/"; an empty or
// relative setting gives the fallback (the default output folder).
QString outputFolder(const QString& setting, const QString& fallback);

// Total picture time: (picture + transition seconds) x pictures, truncated to microseconds.
int64_t albumVideoDuration(double pictureSeconds, double transitionSeconds, int picCount);

enum class PolicyGroup { None, PicFirst, MusicFirst };

struct StartTotals {
    int64_t VideoDuration = 0;
    QString imageTotal;   // lblImageTotal
    QString musicTotal;   // lblMusicTotal (Selectfrm.NoMusic without music)
    QString imageMusic;   // lblImageMusic, empty without music
    PolicyGroup group = PolicyGroup::None;
};

// UpdateStr: pictures longer than the music show the pictures group, equal or shorter the
// music group, no music neither. The pictures are weighed against the music heard with them
// (the making run's rule): songs that start under the header give the pictures less.
StartTotals startTotals(double pictureSeconds, double transitionSeconds, int picCount, int musicCount,
                        int64_t audioDuration, const AlbumTimeLine& timeLine = {});

// The first free name "<base><n><ext>" in the folder (n omitted for the first), base the
// Selectfrm.MyVideoAlbum text.
QString GetOutputFile(const QString& folder, const QString& ext);
QString GetOutputFile(const QString& folder, const QString& base, const QString& ext);

// The name as the box shows it for editing: a final ext (any case) removed, nothing else.
QString bareOutputName(const QString& text, const QString& ext);
// The name with the profile's extension: kept when it already ends with it, else appended.
QString withOutputExt(const QString& name, const QString& ext);

// A name the file system can take: no / \ | < > ? : * " or control character, not only
// blanks or dots, at most 255 bytes.
bool legalOutputName(const QString& name);

// Leaving the file name box.
struct NameLeave {
    enum Action {
        Accept,        // boxText is the name with its extension
        Propose,       // the box was empty (or Cancel took the focus): boxText is a fresh name
        Illegal,       // warn Selectfrm.IllegalFN, box back to the previous name, focus back
        Exists,        // warn (message), keep the box, focus back with all selected
    } action = Accept;
    QString boxText;
    QString message;
};
NameLeave checkNameOnLeave(const QString& box, const QString& ext, const QString& outputPath,
                           const QString& previousName, bool cancelFocused);

// OK checks the name again, since the file may have appeared meanwhile.
struct NameOk {
    enum Action {
        Accept,          // fileName is used
        AskOverwrite,    // question (message); Yes uses fileName over the existing file
        Refuse,          // warning (message); the dialog stays open with the box focused
    } action = Accept;
    QString fileName;
    QString message;
};
// sources: every file the album reads (pictures, edited copies, music, header, trailer,
// background and frame pictures); the output never replaces one.
NameOk checkNameOnOk(const QString& box, const QString& ext, const QString& outputPath,
                     const QStringList& sources);

// The dialog's Tag on OK from the first ticked button of the shown group.
int lengthPolicyTag(bool picFirstShown, const std::array<bool, 4>& picButtons,
                    const std::array<bool, 3>& musicButtons);

// The checks before the start dialog opens: a run needs a checked picture.
struct StartRefusal {
    bool refused = false;
    QString message;
};
StartRefusal checkStartable(int checkedPictures);

}  // namespace album
