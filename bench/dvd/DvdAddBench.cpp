// How long a DVD takes from being chosen to its rows in Quorvid's real main window, offscreen:
//   dvd_add_bench [--adds N] DISC
// DISC is a folder holding VIDEO_TS or an ISO image; it is added N times (default 20), one after
// the other as a user chooses it. Prints "add_ms" (median and slowest, from the choice until the
// titles are listed) and "check_ms" (median of the disc's table check in the child alone).

#include "apps/quorvid/MainFrm.h"
#include "bench/support/BenchWindow.h"
#include "bench/support/EventWait.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/sources/DvdSourceController.h"
#include "platform/dvd/DiscCheck.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    useBenchFolders(home);
    QApplication app(argc, argv);
    int adds = 20;
    QString disc;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--adds") && i + 1 < args.size())
            adds = std::max(1, args[++i].toInt());
        else
            disc = args[i];
    }
    if (disc.isEmpty()) {
        std::fprintf(stderr, "usage: dvd_add_bench [--adds N] DISC\n");
        return 2;
    }
    dvd::setDiscChecker(PROGRAM_DIR "/DvdCheck");

    const quorvid::QuorvidEnvironment env = benchEnvironment(home, home.filePath(QStringLiteral("quorvid/")));
    QDir().mkpath(env.dataFolder);
    quorvid::TfrmMain w(env);
    w.show();
    runEventsUntil([] { return true; });

    std::vector<double> addMs, checkMs;
    for (int i = 0; i < adds; ++i) {
        const int lists = w.taskTree().topLevelCount();
        QElapsedTimer clock;
        clock.start();
        if (!w.dvdSources()->AddDVDTitlesToList(disc))
            return 1;
        runEventsUntil([&] { return !w.adder()->isAdding() && w.taskTree().topLevelCount() > lists; });
        addMs.push_back(clock.nsecsElapsed() / 1e6);
        if (w.taskTree().topLevelCount() == lists) {
            std::fprintf(stderr, "the disc was not listed\n");
            return 1;
        }
        clock.restart();
        dvd::checkDiscTables(disc.toStdString());
        checkMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("add_ms median %.1f slowest %.1f\n", median(addMs), *std::max_element(addMs.begin(), addMs.end()));
    std::printf("check_ms median %.1f\n", median(checkMs));
    return 0;
}
