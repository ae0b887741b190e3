#pragma once
// Film as NTSC discs carry it ("soft telecine"): 23.976 pictures in an MPEG-2 stream that says
// 29.97 and shows every other picture for three fields instead of two, by the repeat-first-field
// flag in its picture coding extension. The ffmpeg tool's encoder writes no such flags: its
// 23.976 progressive stream is rewritten here. Each picture carries its number as a row of black
// and white blocks, read back from any output to tell which pictures it shows.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace softtelecine {

inline constexpr int kWidth = 352, kHeight = 240;  // NTSC's small disc size
inline constexpr double kFilmRate = 24000.0 / 1001;

// The pictures a film of these seconds has.
int filmPictures(double seconds);

// A 23.976 progressive MPEG-2 elementary stream made flagged: the sequence says 29.97 and
// interlaced, each picture progressive, and in display order the pictures take 3, 2, 3, 2 fields.
// False when the stream is not such MPEG-2.
bool flagPictures(QByteArray& elementaryStream);

// A film of these seconds flagged so, in an MPEG program stream as disc authoring takes it,
// every picture stamped, with a 440 Hz AC3 sound: dir/"film.mpg". Empty, with error set, when
// the tool failed.
QString makeFilm(const QString& dir, double seconds, std::string& error);
// A disc folder (dir/"disc", holding VIDEO_TS) whose one title is that film.
QString makeDisc(const QString& dir, const QString& film, std::string& error);

// The number each picture of a video file shows, in order; -1 for one that shows none.
std::vector<int> shownNumbers(const QString& video, std::string& error);

// What an output keeps of a film of `pictures` pictures.
struct FilmKept {
    int frames = 0;
    int lost = 0;              // pictures never shown
    int doubled = 0;           // frames showing the picture of the frame before
    int backwards = 0;         // frames showing an earlier picture than the frame before
    int closestDoubles = 0;    // fewest frames from one doubled frame to the next, but at the ends
};
FilmKept filmKept(const std::vector<int>& shown, int pictures);

}  // namespace softtelecine
