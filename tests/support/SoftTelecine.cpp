#include "SoftTelecine.h"

#include "ToolRun.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>

namespace softtelecine {

namespace {

constexpr int kSequenceHeader = 0xB3, kExtension = 0xB5, kGroup = 0xB8, kPicture = 0x00;
constexpr int kSequenceExtension = 1, kPictureCodingExtension = 8;
constexpr int kRate2997 = 4;  // frame_rate_code
// The number's blocks: kBits of kBlock x kBlock pixels along the top, the lowest bit first.
constexpr int kBits = 11, kBlock = 32;

bool tool(const QString& program, const QStringList& args, std::string& error)
{
    const ToolResult r = runTool(program, args);
    if (!r.ok())
        error = (program + " failed: " + QString::fromLocal8Bit(r.errors).right(600)).toStdString();
    return r.ok();
}

}  // namespace

int filmPictures(double seconds)
{
    return int(std::ceil(seconds * kFilmRate - 1e-9));
}

bool flagPictures(QByteArray& es)
{
    auto* b = reinterpret_cast<uint8_t*>(es.data());
    const int n = es.size();
    bool sequence = false, flagged = false;
    int64_t groupFirst = 0, groupCount = 0;  // display number of the group's first picture; pictures in it
    int64_t shown = -1;                       // display number of the picture being read
    for (int i = 0; i + 9 < n; ++i) {
        if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 1)
            continue;
        uint8_t* p = b + i + 4;
        switch (b[i + 3]) {
        case kSequenceHeader:
            p[3] = uint8_t((p[3] & 0xF0) | kRate2997);
            sequence = true;
            break;
        case kGroup:
            groupFirst += groupCount;
            groupCount = 0;
            break;
        case kPicture:
            shown = groupFirst + ((p[0] << 2) | (p[1] >> 6));  // the temporal reference
            ++groupCount;
            break;
        case kExtension:
            if ((p[0] >> 4) == kSequenceExtension) {
                p[1] &= uint8_t(~0x08);  // progressive_sequence 0
            } else if ((p[0] >> 4) == kPictureCodingExtension && shown >= 0) {
                // Top field first and three fields on the first of each four: T B T, B T, B T B, T B.
                const int phase = int(shown % 4);
                const bool topFirst = phase == 0 || phase == 3, repeat = phase == 0 || phase == 2;
                p[3] = uint8_t((p[3] & ~0x82) | (topFirst ? 0x80 : 0) | (repeat ? 0x02 : 0) | 0x01);  // 4:2:0 type
                p[4] |= 0x80;  // progressive_frame
                flagged = true;
            }
            break;
        default:
            break;
        }
    }
    return sequence && flagged;
}

QString makeFilm(const QString& dir, double seconds, std::string& error)
{
    const QString plain = dir + "/film_plain.m2v", flagged = dir + "/film.m2v", film = dir + "/film.mpg";
    // The number's bit b white in block b. A disc's steady rate: every picture starts a packet
    // of its own and so carries its stamp, as on authored discs. No pictures out of order: the
    // reader then stamps every one right, the last included.
    const QString number = QStringLiteral("geq=lum='if(lt(Y,%1),if(mod(floor(N/pow(2,floor(X/%1))),2),235,16),16)'"
                                          ":cb=128:cr=128")
                               .arg(kBlock);
    if (!tool("ffmpeg",
              {"-v", "error", "-y", "-f", "lavfi", "-i",
               QStringLiteral("color=black:size=%1x%2:rate=24000/1001").arg(kWidth).arg(kHeight), "-frames:v",
               QString::number(filmPictures(seconds) + 1),
               "-vf", number, "-c:v", "mpeg2video", "-g", "12", "-bf", "0", "-b:v", "8M", "-minrate", "8M",
               "-maxrate", "8M", "-bufsize", "1835k", "-f", "mpeg2video", plain},
              error))
        return {};
    QFile in(plain), out(flagged);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        error = "cannot rewrite " + plain.toStdString();
        return {};
    }
    QByteArray es = in.readAll();
    if (!flagPictures(es) || out.write(es) != es.size()) {
        error = "no MPEG-2 pictures to flag in " + plain.toStdString();
        return {};
    }
    out.close();
    // The stamps follow the flags: the stream's reader times each picture by its fields, but
    // the last, whose place it cannot see: that one is left out.
    if (!tool("ffmpeg",
              {"-v", "error", "-y", "-fflags", "+genpts", "-f", "mpegvideo", "-i", flagged, "-f", "lavfi", "-i",
               QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), "-map", "0:v",
               "-map", "1:a", "-frames:v", QString::number(filmPictures(seconds)), "-c:v", "copy", "-c:a", "ac3", "-b:a", "128k", "-f", "dvd", film},
              error))
        return {};
    return film;
}

QString makeDisc(const QString& dir, const QString& film, std::string& error)
{
    QFile xml(dir + "/film.xml");
    if (!xml.open(QIODevice::WriteOnly)) {
        error = "cannot write " + xml.fileName().toStdString();
        return {};
    }
    xml.write(QStringLiteral("<dvdauthor>\n <vmgm />\n <titleset>\n  <titles>\n"
                             "   <video format=\"ntsc\" aspect=\"4:3\"/>\n   <audio lang=\"en\"/>\n"
                             "   <pgc><vob file=\"%1\"/></pgc>\n  </titles>\n </titleset>\n</dvdauthor>\n")
                  .arg(film)
                  .toUtf8());
    xml.close();
    const QString disc = dir + "/disc";
    if (!tool("env", {"VIDEO_FORMAT=NTSC", "dvdauthor", "-o", disc, "-x", xml.fileName()}, error))
        return {};
    return disc;
}

std::vector<int> shownNumbers(const QString& video, std::string& error)
{
    const QString raw = video + ".grey";
    if (!tool("ffmpeg",
              {"-v", "error", "-y", "-i", video, "-an", "-vf", QStringLiteral("scale=%1:%2").arg(kWidth).arg(kHeight),
               "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", raw},
              error))
        return {};
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + raw.toStdString();
        return {};
    }
    const QByteArray all = f.readAll();
    f.close();
    QFile::remove(raw);
    std::vector<int> numbers;
    const qsizetype size = qsizetype(kWidth) * kHeight;
    for (qsizetype at = 0; at + size <= all.size(); at += size) {
        const auto* line = reinterpret_cast<const uint8_t*>(all.constData() + at + qsizetype(kBlock / 2) * kWidth);
        int number = 0;
        for (int bit = 0; bit < kBits && number >= 0; ++bit) {
            const int grey = line[bit * kBlock + kBlock / 2];
            if (grey > 96 && grey < 160)
                number = -1;  // neither black nor white
            else if (grey >= 160)
                number |= 1 << bit;
        }
        numbers.push_back(number);
    }
    return numbers;
}

FilmKept filmKept(const std::vector<int>& shown, int pictures)
{
    FilmKept k;
    k.frames = int(shown.size());
    std::set<int> seen(shown.begin(), shown.end());
    for (int p = 0; p < pictures; ++p)
        k.lost += seen.count(p) ? 0 : 1;
    k.closestDoubles = INT_MAX;
    int lastDouble = -1;
    for (int i = 1; i < k.frames; ++i) {
        if (shown[i] < shown[i - 1])
            ++k.backwards;
        if (shown[i] != shown[i - 1])
            continue;
        ++k.doubled;
        // The first and last pictures' own frames depend on where the sound and the film begin
        // and end, not on the spread.
        if (lastDouble >= 0 && shown[i] != 0 && shown[i] != pictures - 1)
            k.closestDoubles = std::min(k.closestDoubles, i - lastDouble);
        lastDouble = i;
    }
    return k;
}

}  // namespace softtelecine
