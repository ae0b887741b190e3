/*
 * Builds DVD fixtures for tests by running ffmpeg, spumux, dvdauthor and genisoimage in a folder
 * under the user's cache location. The main two-title disc, a long disc with awkward clocks and a
 * chaptered disc are each built at most once per process behind std::call_once. Callers read their
 * paths, or the error text, through the free functions at the end. Damaged discs are copies of the
 * main disc's folder whose information files are rewritten byte by byte, so they need the main
 * disc to have been built first.
 */
#include "DvdFixture.h"

#include "platform/dvd/DiscCheck.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <functional>
#include <mutex>

namespace dvdfixture {

namespace {

// A test program is not in the program folder: its discs are checked by the build's checker.
const bool checkerSet = [] {
    // This runs during static initialisation of this file, so the checker path is set before any
    // disc here is made or checked.
    dvd::setDiscChecker((testpaths::programDir() + "/DvdCheck").toStdString());
    return true;
}();

// folder and iso stay empty when a step fails, and error then holds the failing tool's message.
// scratch is set before any tool runs.
struct Disc {
    std::string folder, iso, error, scratch;
};
// Declared here because makeDamaged uses it before its definition further down.
const Disc& disc();

// Runs program in workDir with stdout and stderr merged. Each env entry is split at its first '=',
// so "VIDEO_FORMAT=PAL" sets VIDEO_FORMAT to PAL on top of the system environment.
bool run(const QString& program, const QStringList& args, const QString& workDir, std::string& error,
         const QStringList& env = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    // A timeout after 120 s, a crash or a non-zero exit all count as failure. Only the last 600
    // characters of output are kept in error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = (program + " failed: " + QString::fromLocal8Bit(p.readAll()).right(600)).toStdString();
        return false;
    }
    return true;
}

// fullRate: a steady 8 Mbit/s, so that a title's bytes are spread evenly over its time.
QStringList clipArgs(double seconds, const QString& video, const QList<int>& tones, int channels, const QString& out,
                     bool fullRate = false)
{
    // Input 0 is the generated video and inputs 1 onward are one sine tone each. With two tones
    // the maps are 0:v, 1:a and 2:a.
    QStringList a{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("%1=size=352x288:rate=25:duration=%2").arg(video).arg(seconds)};
    for (int tone : tones)
        a << "-f" << "lavfi" << "-i"
          << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds);
    // Each output stream is mapped explicitly, so the audio streams keep the order of tones.
    a << "-map" << "0:v";
    for (int i = 0; i < tones.size(); ++i)
        a << "-map" << QStringLiteral("%1:a").arg(i + 1);
    // One picture group a second: the chapters at whole seconds fall on group starts.
    a << "-c:v" << "mpeg2video" << "-g" << "25" << "-bf" << "0" << "-aspect" << "4:3";
    // A PAL disc's colour description, as authoring tools write it.
    a << "-color_primaries" << "bt470bg" << "-color_trc" << "gamma28" << "-colorspace" << "bt470bg";
    // The fixed rate pins minimum, maximum and average to the same 8M.
    if (fullRate)
        a << "-b:v" << "8M" << "-minrate" << "8M" << "-maxrate" << "8M" << "-bufsize" << "1835k";
    else
        a << "-b:v" << "600k";
    // The first sound is AC3 and every later one MP2. The -b:a, -ar and -ac settings below apply
    // to all sounds alike.
    for (int i = 0; i < tones.size(); ++i)
        a << QStringLiteral("-c:a:%1").arg(i) << (i == 0 ? "ac3" : "mp2");
    // The arguments always end with "-f", "dvd", out. Callers insert at size() - 3 to add options
    // just before the output format.
    a << "-b:a" << (channels > 2 ? "384k" : "128k") << "-ar" << "48000" << "-ac" << QString::number(channels) << "-f"
      << "dvd" << out;
    return a;
}

// Returns at the first failed step with only error and scratch set. Every tool writes relative to
// base, its working folder.
Disc make()
{
    Disc d;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/dvdfixture";
    QDir().mkpath(base + "/scratch");
    d.scratch = (base + "/scratch").toStdString();
    // Three ffmpeg runs in order: title 1 with two tones in stereo, title 2 with one tone, and a
    // single white frame the size of the subtitle box.
    if (!run("ffmpeg", clipArgs(kTitle1Seconds, "testsrc", {kTone1, kTone2}, 2, "a.mpg"), base, d.error) ||
        !run("ffmpeg", clipArgs(kTitle2Seconds, "testsrc2", {kToneTitle2}, kTitle2Channels, "b.mpg"), base, d.error) ||
        !run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("color=white:s=%1x%2").arg(kSubtitleBox[2]).arg(kSubtitleBox[3]),
                        "-frames:v", "1", "-pix_fmt", "rgb24", "sub.png"},
             base, d.error))
        return d;
    // One white subtitle picture on the first title.
    QFile spu(base + "/sub.xml");
    spu.open(QIODevice::WriteOnly);
    // The frame's size is given by kSubtitleBox[2] and [3], and its place on screen by
    // kSubtitleBox[0] and [1].
    spu.write(QStringLiteral("<subpictures><stream><spu start=\"%1\" end=\"%2\" image=\"sub.png\" "
                             "xoffset=\"%3\" yoffset=\"%4\"/></stream></subpictures>\n")
                  .arg(kSubtitleFrom)
                  .arg(kSubtitleUntil)
                  .arg(kSubtitleBox[0])
                  .arg(kSubtitleBox[1])
                  .toUtf8());
    spu.close();
    {
        // spumux reads the program stream on stdin and writes the subtitled stream on stdout. It
        // needs VIDEO_FORMAT=PAL in its environment.
        QProcess p;
        p.setWorkingDirectory(base);
        p.setStandardInputFile(base + "/a.mpg");
        p.setStandardOutputFile(base + "/a_sub.mpg");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("VIDEO_FORMAT", "PAL");
        p.setProcessEnvironment(e);
        p.start("spumux", {"-s", "0", "sub.xml"});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            // Only stderr is read here, since the channels are not merged as they are in run.
            d.error = "spumux failed: " + QString::fromLocal8Bit(p.readAllStandardError()).right(600).toStdString();
            return d;
        }
    }
    // The chapters at 0, 1 and 2 seconds land on the one-second picture groups set in clipArgs.
    QFile xml(base + "/dvd.xml");
    xml.open(QIODevice::WriteOnly);
    // Two title sets, so each title declares only its own sound.
    xml.write("<dvdauthor>\n <vmgm />\n"
              " <titleset>\n  <titles>\n"
              "   <video format=\"pal\" aspect=\"4:3\"/>\n"
              "   <audio lang=\"en\"/>\n   <audio lang=\"de\"/>\n   <subpicture lang=\"en\"/>\n"
              "   <pgc><vob file=\"a_sub.mpg\" chapters=\"0,1,2\"/></pgc>\n"
              "  </titles>\n </titleset>\n"
              " <titleset>\n  <titles>\n"
              "   <video format=\"pal\" aspect=\"4:3\"/>\n   <audio lang=\"en\"/>\n"
              "   <pgc><vob file=\"b.mpg\"/></pgc>\n"
              "  </titles>\n </titleset>\n</dvdauthor>\n");
    xml.close();
    // folder and iso are filled in only when both the authoring step and the ISO step succeed.
    if (!run("dvdauthor", {"-o", "disc", "-x", "dvd.xml"}, base, d.error, {"VIDEO_FORMAT=PAL"}) ||
        !run("genisoimage", {"-quiet", "-dvd-video", "-o", "disc.iso", "disc"}, base, d.error))
        return d;
    d.folder = (base + "/disc").toStdString();
    d.iso = (base + "/disc.iso").toStdString();
    return d;
}

// spumux puts the subtitles of xml (in the folder base) into the program stream in.
bool addSubtitles(const QString& base, const QString& xml, const QString& in, const QString& out, std::string& error)
{
    // Same steps as the block in make, with the file names as parameters, all relative to base.
    QProcess p;
    p.setWorkingDirectory(base);
    p.setStandardInputFile(base + "/" + in);
    p.setStandardOutputFile(base + "/" + out);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("VIDEO_FORMAT", "PAL");
    p.setProcessEnvironment(e);
    p.start("spumux", {"-s", "0", xml});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = "spumux failed: " + QString::fromLocal8Bit(p.readAllStandardError()).right(600).toStdString();
        return false;
    }
    return true;
}

// Replaces any existing file. The QFile closes when it goes out of scope.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
}

// Writes one spu element per pair, all using sub.png at the box offsets. Times are written as
// seconds within the first minute; for example, 3.5 becomes "00:00:03.50".
QString spuXml(const QList<std::pair<double, double>>& shows)
{
    QString xml = "<subpictures><stream>";
    // The two-string arg fills %1 and %2. The next two arg calls then fill the lowest remaining
    // markers, %3 and %4.
    for (const auto& [from, until] : shows)
        xml += QStringLiteral("<spu start=\"%1\" end=\"%2\" image=\"sub.png\" xoffset=\"%3\" yoffset=\"%4\"/>")
                   .arg(QString::asprintf("00:00:%05.2f", from), QString::asprintf("00:00:%05.2f", until))
                   .arg(kSubtitleBox[0])
                   .arg(kSubtitleBox[1]);
    return xml + "</stream></subpictures>\n";
}

// Builds one title set with four program chains over the same picture. The first chain is whole,
// the second is split in halves, the third is split after a short part, and the fourth joins two
// streams byte for byte. No ISO is made for it.
Disc makeLong()
{
    Disc d;
    const QString base =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/dvdfixture/long";
    // The folder is cleared first so that files from an earlier build cannot mix in.
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    // The second half's stream starts its own clock at zero, so the second box's times are moved
    // back by half. If b0 were half + 2, it shows at 2 s there.
    const double half = kLongSeconds / 2;
    const auto [a0, a1] = kLongBoxes[0];
    const auto [b0, b1] = kLongBoxes[1];
    writeFile(base + "/whole.xml", spuXml({{a0, a1}, {b0, b1}}));
    writeFile(base + "/first.xml", spuXml({{a0, a1}}));
    writeFile(base + "/second.xml", spuXml({{b0 - half, b1 - half}}));
    if (!run("ffmpeg", clipArgs(kLongSeconds, "testsrc", {kTone1}, 2, "whole.mpg", true), base, d.error) ||
        !run("ffmpeg", clipArgs(half, "testsrc", {kTone1}, 2, "half.mpg", true), base, d.error) ||
        !run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("color=white:s=%1x%2").arg(kSubtitleBox[2]).arg(kSubtitleBox[3]),
                        "-frames:v", "1", "-pix_fmt", "rgb24", "sub.png"},
             base, d.error) ||
        !addSubtitles(base, "whole.xml", "whole.mpg", "whole_sub.mpg", d.error) ||
        !addSubtitles(base, "first.xml", "half.mpg", "first_sub.mpg", d.error) ||
        !addSubtitles(base, "second.xml", "half.mpg", "second_sub.mpg", d.error))
        return d;
    // A clock that starts again a little back: the authoring tool starts every VOB's clock
    // anew, so a short first VOB. A clock that jumps a little ahead: a second half whose first
    // stamp is its muxer's preload, joined byte for byte to the first in one VOB.
    const double shortPart = kLongSmallRestart;
    // rest.mpg starts shortPart into the title, so the second box is moved back by shortPart.
    writeFile(base + "/rest.xml", spuXml({{b0 - shortPart, b1 - shortPart}}));
    QStringList gapArgs = clipArgs(half, "testsrc", {kTone1}, 2, "gap.mpg", true);
    // Both insertions land just before "-f dvd out". gap.mpg's clock therefore starts at half +
    // 0.5 + kLongSmallRestart instead of near zero.
    gapArgs.insert(gapArgs.size() - 3, QStringLiteral("-muxpreload"));
    gapArgs.insert(gapArgs.size() - 3, QString::number(half + 0.5 + kLongSmallRestart));
    if (!run("ffmpeg", clipArgs(shortPart, "testsrc", {kTone1}, 2, "short.mpg", true), base, d.error) ||
        !run("ffmpeg", clipArgs(kLongSeconds - shortPart, "testsrc", {kTone1}, 2, "rest.mpg", true), base, d.error) ||
        !run("ffmpeg", gapArgs, base, d.error) ||
        !addSubtitles(base, "first.xml", "short.mpg", "short_sub.mpg", d.error) ||
        !addSubtitles(base, "rest.xml", "rest.mpg", "rest_sub.mpg", d.error) ||
        !addSubtitles(base, "second.xml", "gap.mpg", "gap_sub.mpg", d.error))
        return d;
    {
        // The first half's subtitled stream and the preloaded second half are concatenated
        // unchanged into one file.
        QFile joined(base + "/gap_joined.mpg");
        joined.open(QIODevice::WriteOnly);
        for (const char* part : {"first_sub.mpg", "gap_sub.mpg"}) {
            QFile f(base + "/" + part);
            f.open(QIODevice::ReadOnly);
            joined.write(f.readAll());
        }
    }
    // The same video, audio and subpicture declarations are shared by every chain's title set.
    const QString set = "   <video format=\"pal\" aspect=\"4:3\"/>\n   <audio lang=\"en\"/>\n"
                        "   <subpicture lang=\"en\"/>\n";
    writeFile(base + "/dvd.xml", "<dvdauthor>\n <vmgm />\n <titleset>\n  <titles>\n" + set +
                                     "   <pgc><vob file=\"whole_sub.mpg\"/></pgc>\n"
                                     "   <pgc><vob file=\"first_sub.mpg\"/><vob file=\"second_sub.mpg\"/></pgc>\n"
                                     "   <pgc><vob file=\"short_sub.mpg\"/><vob file=\"rest_sub.mpg\"/></pgc>\n"
                                     "   <pgc><vob file=\"gap_joined.mpg\"/></pgc>\n"
                                     "  </titles>\n </titleset>\n</dvdauthor>\n");
    // The intermediate program streams are deleted whether or not authoring worked. Only the
    // authored folder remains.
    const bool authored = run("dvdauthor", {"-o", "disc", "-x", "dvd.xml"}, base, d.error, {"VIDEO_FORMAT=PAL"});
    for (const QString& mpg : QDir(base).entryList({"*.mpg"}))
        QFile::remove(base + "/" + mpg);
    if (authored)
        d.folder = (base + "/disc").toStdString();
    return d;
}

// One title whose length is the sum of kChapteredSeconds, with an English and a French sound, one
// subtitle and chapters at 0, 3 and 6 seconds.
ChapteredDisc makeChaptered()
{
    ChapteredDisc d;
    const QString base =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/dvdfixture/chaptered";
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    double seconds = 0;
    for (double c : kChapteredSeconds)
        seconds += c;
    const int* box = kSubtitleBox;
    const int* centre = kSubtitleCentre;
    // Both sounds AC3, the second in 5.1 (a mono tone spreads to the centre channel).
    QStringList clip = clipArgs(seconds, "testsrc", {kTone1, kToneFrench}, 2, "title.mpg");
    // With two tones clipArgs writes "mp2" once, for the second sound, and that entry becomes
    // "ac3".
    clip.replace(clip.indexOf("mp2"), "ac3");
    // -ac:a:1 6 gives the second sound six channels, overriding the -ac 2 for that stream only.
    clip.insert(clip.size() - 3, "-ac:a:1");
    clip.insert(clip.size() - 3, "6");
    // A silence planted in the first sound shows where its time went.
    clip.insert(clip.size() - 3, "-filter:a:0");
    // The first sound is muted between kChapteredSilence[0] and [1] seconds of its own time.
    clip.insert(clip.size() - 3, QStringLiteral("volume=enable='between(t,%1,%2)':volume=0")
                                     .arg(kChapteredSilence[0])
                                     .arg(kChapteredSilence[1]));
    writeFile(base + "/sub.xml", QStringLiteral("<subpictures><stream><spu start=\"00:00:01.00\" end=\"00:00:03.00\" "
                                                "image=\"sub.png\" xoffset=\"%1\" yoffset=\"%2\"/></stream>"
                                                "</subpictures>\n")
                                     .arg(box[0])
                                     .arg(box[1]));
    // The subtitle picture is a yellow box with a white rectangle laid over it. The rectangle's
    // position is the offset of kSubtitleCentre from the box's corner.
    if (!run("ffmpeg", clip, base, d.error) ||
        !run("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("color=yellow:s=%1x%2").arg(box[2]).arg(box[3]), "-f", "lavfi", "-i",
                        QStringLiteral("color=white:s=%1x%2").arg(centre[2]).arg(centre[3]), "-filter_complex",
                        QStringLiteral("[0][1]overlay=%1:%2").arg(centre[0] - box[0]).arg(centre[1] - box[1]),
                        "-frames:v", "1", "-pix_fmt", "rgb24", "sub.png"},
             base, d.error) ||
        !addSubtitles(base, "sub.xml", "title.mpg", "title_sub.mpg", d.error))
        return d;
    writeFile(base + "/dvd.xml", "<dvdauthor>\n <vmgm />\n <titleset>\n  <titles>\n"
                                 "   <video format=\"pal\" aspect=\"4:3\"/>\n"
                                 "   <audio lang=\"en\"/>\n   <audio lang=\"fr\" content=\"comments1\"/>\n"
                                 "   <subpicture lang=\"en\"/>\n"
                                 "   <pgc><vob file=\"title_sub.mpg\" chapters=\"0,3,6\"/></pgc>\n"
                                 "  </titles>\n </titleset>\n</dvdauthor>\n");
    // The ISO is attempted only if dvdauthor succeeded, and folder and iso are set together.
    const bool authored = run("dvdauthor", {"-o", "disc", "-x", "dvd.xml"}, base, d.error, {"VIDEO_FORMAT=PAL"}) &&
                          run("genisoimage", {"-quiet", "-dvd-video", "-o", "disc.iso", "disc"}, base, d.error);
    for (const QString& mpg : QDir(base).entryList({"*.mpg"}))
        QFile::remove(base + "/" + mpg);
    if (authored) {
        d.folder = (base + "/disc").toStdString();
        d.iso = (base + "/disc.iso").toStdString();
    }
    return d;
}

// One file of the folder rewritten by change.
bool damageFile(const QString& videoTs, const QString& file, const std::function<void(QByteArray&)>& change)
{
    // Reads the whole file, lets change edit the bytes, then truncates and writes them back in
    // place, so the file may shrink or grow. It fails if the file won't open or the write is
    // short.
    QFile f(videoTs + "/" + file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    change(bytes);
    return f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size();
}

// Both copies of an information file (name without extension) rewritten by change.
bool damageBoth(const QString& videoTs, const QString& name, const std::function<void(QByteArray&)>& change)
{
    // The IFO is changed first. If it fails, the BUP is left untouched.
    return damageFile(videoTs, name + ".IFO", change) && damageFile(videoTs, name + ".BUP", change);
}

// Reads four bytes as a big-endian number, so 00 00 00 02 gives 2. A read past either end gives 0,
// so an emptied or short file yields table offset 0.
quint32 bigEndian32(const QByteArray& b, int at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto* u = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// Writes outside the array are ignored, so edits to an emptied or cut file do nothing instead of
// overrunning.
void setByte(QByteArray& b, qsizetype at, char v)
{
    if (at >= 0 && at < b.size())
        b[at] = v;
}

// The title table of VIDEO_TS.IFO starts at the sector its header names (offset 0xC4); its
// entries of 12 bytes follow an 8-byte head, each naming its title set at byte 6.
qsizetype titleTable(const QByteArray& vmg) { return qsizetype(bigEndian32(vmg, 0xC4)) * 2048; }
// A title set's program chain table starts at the sector its header names at 0xCC; its head
// counts the chains (2 bytes) and gives its last byte (4 bytes at 4).
qsizetype chainTable(const QByteArray& vts) { return qsizetype(bigEndian32(vts, 0xCC)) * 2048; }

// Returns an empty list if the main disc failed or any copy or damage fails. Otherwise there is
// one entry per kind, in order, each in its own numbered folder.
std::vector<DamagedDisc> makeDamaged()
{
    std::vector<DamagedDisc> out;
    if (disc().folder.empty())
        return out;
    // Keeps the length but replaces every byte.
    const auto overwrite = [](QByteArray& b) { b.fill(char(0xA5)); };
    // From offset 0x80 on, every 13th byte is XORed with 0x5A, so the leading bytes stay intact.
    const auto scramble = [](QByteArray& b) {
        for (qsizetype i = 0x80; i < b.size(); i += 13)
            b[i] = char(b[i] ^ 0x5A);
    };
    using Damage = std::function<bool(const QString& videoTs)>;
    // crashesLibrary marks damage the disc library can't survive. It is passed on with each disc.
    struct Kind {
        const char* name;
        Damage damage;
        bool crashesLibrary = false;
    };
    const std::vector<Kind> kinds = {
        {"title table overwritten", [&](const QString& v) { return damageBoth(v, "VIDEO_TS", overwrite); }},
        {"title table emptied", [](const QString& v) { return damageBoth(v, "VIDEO_TS", [](QByteArray& b) { b.clear(); }); }},
        {"title table cut short",
         [](const QString& v) { return damageBoth(v, "VIDEO_TS", [](QByteArray& b) { b.truncate(100); }); }},
        {"no title counted", [](const QString& v) {
             // The first two bytes of the title table, its title count, become zero.
             return damageBoth(v, "VIDEO_TS", [](QByteArray& b) {
                 setByte(b, titleTable(b), 0);
                 setByte(b, titleTable(b) + 1, 0);
             });
         }},
        {"titles in missing title sets", [](const QString& v) {
             return damageBoth(v, "VIDEO_TS", [](QByteArray& b) {
                 // Entries start 8 bytes into the table, 12 bytes apart. For t = 1, byte 6 of the
                 // entry is at offset 8 + 12 + 6 = 26 and is set to title set 9.
                 for (int t = 0; t < 2; ++t)
                     setByte(b, titleTable(b) + 8 + 12 * t + 6, 9);
             });
         }},
        {"title table scrambled", [&](const QString& v) { return damageBoth(v, "VIDEO_TS", scramble); }},
        {"title sets overwritten", [&](const QString& v) {
             return damageBoth(v, "VTS_01_0", overwrite) && damageBoth(v, "VTS_02_0", overwrite);
         }},
        {"first title set cut short",
         [](const QString& v) { return damageBoth(v, "VTS_01_0", [](QByteArray& b) { b.truncate(2048); }); }},
        {"every information file scrambled", [&](const QString& v) {
             return damageBoth(v, "VIDEO_TS", scramble) && damageBoth(v, "VTS_01_0", scramble) &&
                    damageBoth(v, "VTS_02_0", scramble);
         }},
        // The library takes the title set for the disc's title table and frees twice.
        {"title set says VMG", [](const QString& v) {
             // Bytes 10 and 11 of the title set's header become 'M' and 'G'.
             return damageBoth(v, "VTS_01_0", [](QByteArray& b) {
                 setByte(b, 10, 'M');
                 setByte(b, 11, 'G');
             });
         }, true},
        // Found by damaging tables at random: a title table shorter than its two titles (the
        // information file alone), program chains counted far past their table, a title table
        // past the end of its file.
        {"title table shorter than its titles", [](const QString& v) {
             // Only the IFO is changed, so its BUP copy still holds the true title table.
             return damageFile(v, "VIDEO_TS.IFO", [](QByteArray& b) { setByte(b, titleTable(b) + 7, 2); });
         }, true},
        {"program chains counted past their table", [](const QString& v) {
             // The second byte of the chain count, its low byte, becomes 0x7F.
             return damageBoth(v, "VTS_01_0", [](QByteArray& b) { setByte(b, chainTable(b) + 1, 0x7F); });
         }, true},
        {"title table past the end of its file",
         [](const QString& v) {
             // 0xC7 is the last byte of the sector number read at 0xC4. It is set to the file's
             // length in sectors, so a 6144-byte file's table is placed at sector 3, the end of
             // the file.
             return damageBoth(v, "VIDEO_TS", [](QByteArray& b) { setByte(b, 0xC7, char(b.size() / 2048)); });
         }, true},
    };
    // The copies live under the main disc's scratch folder, cleared before each build.
    const QString base = QString::fromStdString(disc().scratch) + "/damaged";
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const QString folder = base + QStringLiteral("/%1").arg(i);
        std::string error;
        // cp copies the whole authored folder into a fresh folder numbered by kind. Only its
        // VIDEO_TS is then damaged.
        if (!run("cp", {"-r", QString::fromStdString(disc().folder), folder}, QDir::tempPath(), error) ||
            !kinds[i].damage(folder + "/VIDEO_TS"))
            return {};
        out.push_back({kinds[i].name, folder.toStdString(), kinds[i].crashesLibrary});
    }
    return out;
}

// The build runs once. A failed result is kept and returned to every later caller without a retry.
const Disc& disc()
{
    static std::once_flag once;
    static Disc d;
    std::call_once(once, [] { d = make(); });
    return d;
}

}  // namespace

// The folder is empty when the main disc could not be built; error() then gives the reason.
std::string folder() { return disc().folder; }

const Disc& longDisc()
{
    static std::once_flag once;
    static Disc d;
    std::call_once(once, [] { d = makeLong(); });
    return d;
}

std::string longFolder() { return longDisc().folder; }
std::string longError() { return longDisc().error; }
std::string iso() { return disc().iso; }

const ChapteredDisc& chapteredDisc()
{
    static std::once_flag once;
    static ChapteredDisc d;
    std::call_once(once, [] { d = makeChaptered(); });
    return d;
}

std::string error() { return disc().error; }
// Building the main disc first sets scratch and creates that folder.
std::string scratch() { disc(); return disc().scratch; }

// Built once. The list is empty when the main disc or any damage step failed.
const std::vector<DamagedDisc>& damagedDiscs()
{
    static std::once_flag once;
    static std::vector<DamagedDisc> d;
    std::call_once(once, [] { d = makeDamaged(); });
    return d;
}

}  // namespace dvdfixture
