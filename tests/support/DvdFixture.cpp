#include "DvdFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace dvdfixture {

namespace {

struct Disc {
    std::string folder, iso, error, scratch;
};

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
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = (program + " failed: " + QString::fromLocal8Bit(p.readAll()).right(600)).toStdString();
        return false;
    }
    return true;
}

QStringList clipArgs(double seconds, const QString& video, const QList<int>& tones, int channels, const QString& out)
{
    QStringList a{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("%1=size=352x288:rate=25:duration=%2").arg(video).arg(seconds)};
    for (int tone : tones)
        a << "-f" << "lavfi" << "-i"
          << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds);
    a << "-map" << "0:v";
    for (int i = 0; i < tones.size(); ++i)
        a << "-map" << QStringLiteral("%1:a").arg(i + 1);
    // One picture group a second: the chapters at whole seconds fall on group starts.
    a << "-c:v" << "mpeg2video" << "-b:v" << "600k" << "-g" << "25" << "-bf" << "0" << "-aspect" << "4:3";
    for (int i = 0; i < tones.size(); ++i)
        a << QStringLiteral("-c:a:%1").arg(i) << (i == 0 ? "ac3" : "mp2");
    a << "-b:a" << (channels > 2 ? "384k" : "128k") << "-ar" << "48000" << "-ac" << QString::number(channels) << "-f"
      << "dvd" << out;
    return a;
}

Disc make()
{
    Disc d;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/dvdfixture";
    QDir().mkpath(base + "/scratch");
    d.scratch = (base + "/scratch").toStdString();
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
    spu.write(QStringLiteral("<subpictures><stream><spu start=\"%1\" end=\"%2\" image=\"sub.png\" "
                             "xoffset=\"%3\" yoffset=\"%4\"/></stream></subpictures>\n")
                  .arg(kSubtitleFrom)
                  .arg(kSubtitleUntil)
                  .arg(kSubtitleBox[0])
                  .arg(kSubtitleBox[1])
                  .toUtf8());
    spu.close();
    {
        QProcess p;
        p.setWorkingDirectory(base);
        p.setStandardInputFile(base + "/a.mpg");
        p.setStandardOutputFile(base + "/a_sub.mpg");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("VIDEO_FORMAT", "PAL");
        p.setProcessEnvironment(e);
        p.start("spumux", {"-s", "0", "sub.xml"});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            d.error = "spumux failed: " + QString::fromLocal8Bit(p.readAllStandardError()).right(600).toStdString();
            return d;
        }
    }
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
    if (!run("dvdauthor", {"-o", "disc", "-x", "dvd.xml"}, base, d.error, {"VIDEO_FORMAT=PAL"}) ||
        !run("genisoimage", {"-quiet", "-dvd-video", "-o", "disc.iso", "disc"}, base, d.error))
        return d;
    d.folder = (base + "/disc").toStdString();
    d.iso = (base + "/disc.iso").toStdString();
    return d;
}

const Disc& disc()
{
    static std::once_flag once;
    static Disc d;
    std::call_once(once, [] { d = make(); });
    return d;
}

}  // namespace

std::string folder() { return disc().folder; }
std::string iso() { return disc().iso; }
std::string error() { return disc().error; }
std::string scratch() { disc(); return disc().scratch; }

}  // namespace dvdfixture
