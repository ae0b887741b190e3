// Prints how long a user profile data file takes to read as it grows (20,000 and 60,000 entries),
// and how long Quorvid's real window, offscreen, takes from its start until it is shown: without a
// user profile file, with 60,000 damaged entries and with 15,000 sound profiles of the user's own
// (as many as fit under the size limit of a data file).

#include "apps/quorvid/MainFrm.h"
#include "bench/support/EventWait.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileCatalog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// A user profile file of count entries in one category, sound or damaged.
void writeUserFile(const QString& file, int count, bool damaged)
{
    // Every file holds the single "User defined" section, with an ii line ahead of the entries.
    QString text = QStringLiteral("[User defined]\r\nii=0\r\n");
    for (int i = 0; i < count; ++i) {
        const QString title = QStringLiteral("mine %1").arg(i);
        const QString plain = title + QStringLiteral("||mp4||1&MP4@640*480&h264&25&1000&44100&aac&2&128"
                                                     "+640*480&h264&25&1000&44100&aac&2&128");
        // Damaged entries store the fixed text ABC, where sound entries store the scrambled value
        // of plain.
        text += title + QLatin1Char('=') +
                (damaged ? QStringLiteral("ABC") : *common::ScrambleProfileValue(plain, common::ProfileScrambleKey())) +
                QStringLiteral("\r\n");
    }
    common::IniFile::createUtf16(file, text);
}

// Times one window start with userFile as the profile data file, or with no such file when
// userFile is empty. messageLines receives the number of message lines shown meanwhile.
double windowSeconds(const QString& root, const QString& userFile, int* messageLines)
{
    const QString dataFolder = root + QStringLiteral("/quorvid/");
    QDir().mkpath(dataFolder);
    // Removed first because QFile::copy does not overwrite an existing file. This also ensures an
    // earlier run's file is not left behind when none is given.
    QFile::remove(dataFolder + QLatin1String(converter::kProfileDataFileName));
    if (!userFile.isEmpty())
        QFile::copy(userFile, dataFolder + QLatin1String(converter::kProfileDataFileName));
    quorvid::QuorvidEnvironment env;
    env.programFolder = QStringLiteral(PROGRAM_DIR "/");
    env.dataFolder = dataFolder;
    env.documentsFolder = root + QStringLiteral("/Documents");
    env.systemTempFolder = root + QStringLiteral("/tmp");
    env.processorCount = QThread::idealThreadCount();
    // These callbacks return at once: every question is answered yes and execDialog shows nothing,
    // so no step waits for a user offscreen.
    env.openWebPage = [](const QUrl&) { return true; };
    env.askYesNo = [](const QString&, const QString&) { return true; };
    *messageLines = 0;
    // A message containing two newlines counts as three lines.
    env.showMessage = [messageLines](const QString& text, const QString&, bool) {
        *messageLines += int(text.count(QLatin1Char('\n'))) + 1;
    };
    env.execDialog = [](QDialog&) {};
    env.openFolder = [](const QString&) { return true; };
    QElapsedTimer timer;
    timer.start();
    quorvid::TfrmMain w(env);
    w.show();
    // The time covers building, showing and the events until the window is visible, plus one more
    // pass of events.
    runEventsUntil([&w] { return w.isVisible(); });
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Offscreen is used only when no platform was given, so one can still be chosen from outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Set before QApplication, so data paths resolve inside the temporary folder.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")).toUtf8());
    QApplication app(argc, argv);

    std::printf("user profile file read (sections and their values):\n");
    for (const int n : {20000, 60000}) {
        const QString file = home.filePath(QStringLiteral("user%1.ktd").arg(n));
        // The read timings use damaged entries.
        writeUserFile(file, n, true);
        QElapsedTimer timer;
        timer.start();
        const common::IniFile ini(file);
        qsizetype values = 0;
        // Asks for every section's values, so the reading cost covers all entries. The per-entry
        // time divides by n.
        for (const QString& section : ini.sections())
            values += ini.sectionValues(section).size();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("  %6lld entries (%lld KB): %8.1f ms, %.2f us per entry\n", qlonglong(values),
                    QFileInfo(file).size() / 1024, ms, ms * 1000 / n);
    }

    const QString sound = home.filePath(QStringLiteral("sound.ktd")), damaged = home.filePath(QStringLiteral("damaged.ktd"));
    writeUserFile(sound, 15000, false);
    writeUserFile(damaged, 60000, true);
    std::printf("Quorvid window, start until shown:\n");
    int lines = 0;
    // The three starts share the home folder, and each replaces the data file before its window is
    // built.
    for (const auto& [what, file] : {std::pair{"no user profile file", QString()},
                                     std::pair{"60,000 damaged user entries", damaged},
                                     std::pair{"15,000 profiles of the user's", sound}}) {
        const double s = windowSeconds(home.path(), file, &lines);
        std::printf("  %-30s %.2f s (message lines: %d)\n", what, s, lines);
    }
    return 0;
}
