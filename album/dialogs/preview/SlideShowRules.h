#pragma once
// The slide-show preview's decisions without a window: its delays, which picture comes next
// with which transition, when the timer runs, and how a loaded picture is handed to the
// transition control.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace album {
struct JobTable;
}

namespace album::preview {

// What the main window hands the show (times in microseconds, as the album keeps them).
struct SlideShowSetup {
    QStringList pictures;       // job-table column 0 of the checked pictures
    QList<int> transitions;     // column 1, one per picture
    QStringList music;          // column 8 of the checked songs, in order
    double PictureDelayTime = 3000000;
    double TransitionDelayTime = 1000000;
    QImage background;          // tiled behind pictures smaller than the show
};

// The show of a filled job table: its pictures with their transitions and its songs.
SlideShowSetup slideShowFromJob(const JobTable& table, double pictureDelayTime, double transitionDelayTime);

// Display time in milliseconds; the control's delay between its 1 % steps in milliseconds
// (transition seconds x 10), from the album's microseconds and from the spin edits' seconds.
int pictureDelayMs(double pictureDelayTime);
int transitionStepMs(double transitionDelayTime);
int pictureDelayMsForSeconds(double seconds);
int transitionStepMsForSeconds(double seconds);

// The order of the show: picture after picture, wrapping, each with its own transition.
class SlideSequence {
public:
    SlideSequence(int pictureCount, QList<int> transitions);
    int count() const { return count_; }
    // PictureIndex: the picture loaded last, -1 before the first.
    int PictureIndex() const { return index_; }
    // Moves on to the next picture; gives its place in the list.
    int advance();
    // The transition into the picture loaded last (1 when its cell is not a number).
    int transition() const;

private:
    int count_ = 0;
    QList<int> transitions_;
    int index_ = -1;
};

struct TimerDecision {
    bool enabled = false;
    int intervalMs = 0;
};
// The timer runs while the control is idle and there are pictures: at once the first time,
// then after the display time.
TimerDecision restartTimer(bool controlBusy, int pictureCount, bool& firstDone, int pictureDelay);

// A picture no larger than the area in both directions is handed over unchanged (the control
// centres it); a larger one is fitted onto a black picture of the area's size.
QImage pictureForShow(const QImage& picture, QSize area);

}  // namespace album::preview
