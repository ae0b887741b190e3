// Converts files through Quorvid's real main window, offscreen and without dialogs:
//   quorvid_run_bench --slots N --out DIR [--category C --profile P] [--runs R] [--print-options] [--subtitle S]
//                     [--merge] FILE...
// --subtitle chooses S for the first file through the window's subtitle menu (the editing dialog
// that follows is closed with OK); a refusal is printed as the window's message. --merge joins
// the queued files into one merged item through the window's "merge all" command.
// Prints "run_seconds S" (Start until the run has ended and the list is reset) and, with --print-options, the output
// option string of the first task so that the ffmpeg tool can make the same conversion. With --runs the same queue
// runs R times in the one program, as a user starts it again, and "idle_rss_mb" lines give the resident memory of
// the idle program with the files queued, before the first run and after each.

#include "apps/quorvid/MainFrm.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/queue/view/TaskListView.h"
#include "bench/support/BenchWindow.h"
#include "bench/support/EventWait.h"
#include "common/IniFile.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFilesController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <QFile>

#include <cstdio>

namespace {

// Resident memory of this process in MiB, as the kernel counts it (VmRSS).
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    useBenchFolders(home);
    QApplication app(argc, argv);

    int slotCount = 1, category = 0, profile = 1, runs = 1;
    bool idleFigures = false;
    bool printOptions = false;
    bool preview = false;
    bool merge = false;
    int holdMs = 0;  // shows the queued list this long before Start (for a look at the window)
    QString out, subtitle;
    QStringList files;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--slots") && i + 1 < args.size())
            slotCount = args[++i].toInt();
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == QLatin1String("--category") && i + 1 < args.size())
            category = args[++i].toInt();
        else if (args[i] == QLatin1String("--profile") && i + 1 < args.size())
            profile = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
            idleFigures = true;
        }
        else if (args[i] == QLatin1String("--hold-ms") && i + 1 < args.size())
            holdMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--subtitle") && i + 1 < args.size())
            subtitle = args[++i];
        else if (args[i] == QLatin1String("--preview"))
            preview = true;
        else if (args[i] == QLatin1String("--print-options"))
            printOptions = true;
        else if (args[i] == QLatin1String("--merge"))
            merge = true;
        else
            files << args[i];
    }
    if (out.isEmpty() || files.isEmpty()) {
        std::fprintf(stderr, "usage: quorvid_run_bench --slots N --out DIR [--print-options] FILE...\n");
        return 2;
    }
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    QDir().mkpath(out);

    const QString dataFolder = home.filePath(QStringLiteral("quorvid/"));
    QDir().mkpath(dataFolder);
    {
        common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
        f.writeString(QStringLiteral("Options"), QStringLiteral("ThreadCount"), QString::number(slotCount));
        f.writeString(QStringLiteral("Options"), QStringLiteral("ShowRTPreview"),
                      preview ? QStringLiteral("1") : QStringLiteral("0"));
        f.writeString(QStringLiteral("Options"), QStringLiteral("AfterDone"), QStringLiteral("0"));
        f.writeString(QStringLiteral("Options"), QStringLiteral("VideoOPP"), out);
    }
    quorvid::QuorvidEnvironment env = benchEnvironment(home, dataFolder);
    env.execDialog = [&subtitle](QDialog& dialog) {
        if (auto* f = qobject_cast<QFileDialog*>(&dialog)) {
            f->selectFile(subtitle);
            static_cast<QDialog*>(f)->accept();
        } else if (auto* d = qobject_cast<converter::editing::TfrmOption*>(&dialog)) {
            d->show();
            d->btnOk->click();
        }
    };

    quorvid::TfrmMain w(env);
    w.show();
    w.catalog()->setCategoryIndex(category);
    w.catalog()->setProfileIndex(profile);
    if (!w.adder()->addFiles(files))
        return 1;
    runEventsUntil([&w] { return !w.adder()->isAdding(); });
    if (w.taskTree().topLevelCount() != files.size()) {
        std::fprintf(stderr, "only %d of %d files were queued\n", w.taskTree().topLevelCount(),
                     static_cast<int>(files.size()));
        return 1;
    }
    // The item that runs first: with --merge the merged one (the files it joins stay listed,
    // unchecked).
    int first = 0;
    if (merge) {
        w.popupMenuMergeAllFilesClick();
        first = w.taskTree().topLevelCount() - 1;
        if (w.taskTree().topLevel(first)->data().ImageIndex != converter::TaskKind::MergedItem) {
            std::fprintf(stderr, "the files were not merged into one item\n");
            return 1;
        }
    }
    if (!subtitle.isEmpty()) {
        w.taskList()->selectNode(w.taskTree().topLevel(0));
        w.PopUpMenuAddSubtitleFileClick();
        const converter::TOutFileSet& set = *w.taskTree().topLevel(0)->data().OutFileSet;
        std::printf("subtitle %s\n", set.SubtitleEnabled ? qPrintable(set.SubtitleFile) : "(none)");
    }
    if (printOptions) {
        converter::TOutFileSet probe;
        probe.SetOutFileSet(*w.taskTree().topLevel(first)->data().OutFileSet);
        media::TOutputOptions options;
        converter::OutputOptionContext context;
        context.outputFolder = out;
        // As the window's run builds it, encoder threads included.
        context.cpuThreadsCount = w.CPUThreadsCount;
        context.multiThreadingEncoding = w.Options.MultiThreadingEncoding;
        context.aacEncoderName = converter::GetAACEncoderName();
        converter::SetOutputOptions(options, probe, context);
        std::printf("options %s\n", (options.Options + options.Presets).c_str());
        return 0;
    }

    if (holdMs > 0)
        runEventsFor(holdMs);

    bool ended = false;
    QObject::connect(&w, &quorvid::TfrmMain::runFinished, [&ended] { ended = true; });
    // Idle: what a second of nothing to do leaves.
    if (idleFigures) {
        runEventsFor(1000);
        std::printf("idle_rss_mb before %.0f\n", residentMiB());
    }
    int converted = 0;
    for (int run = 1; run <= runs; ++run) {
        ended = false;
        QElapsedTimer timer;
        timer.start();
        w.btnStartClick();
        // The run is over when the window leaves the converting state; the flash and after-done
        // timers that follow are not conversion work.
        runEventsUntil([&w] { return !w.Converting; });
        std::printf("run_seconds %.3f\n", timer.elapsed() / 1000.0);
        runEventsUntil([&ended] { return ended; });
        converted = 0;
        for (int i = first; i < w.taskTree().topLevelCount(); ++i) {
            const auto& r = w.taskTree().topLevel(i)->data();
            converted += r.Progress == 100 ? 1 : 0;
            if (r.Progress != 100)
                std::fprintf(stderr, "not converted: %s\n", qPrintable(r.FailReason));
        }
        if (idleFigures) {
            runEventsFor(1000);
            std::printf("idle_rss_mb after_run_%d %.0f\n", run, residentMiB());
        }
        std::fflush(stdout);
    }
    std::printf("converted %d\n", converted);
    w.Converting = false;
    return converted == (merge ? 1 : files.size()) ? 0 : 1;
}
