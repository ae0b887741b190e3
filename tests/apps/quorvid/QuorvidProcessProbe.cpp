// Quorvid's program main with a test environment, as a real process. Modes:
//   run:  queues the clip, starts a run with live preview, prints "closing" and closes the
//         main window (answering Yes) once the run's first slot has started.
//   convert: queues the clip, starts a run and prints "writing" once a file in out/ has
//         content; then converts on until it ends or is killed.
//   show: prints "shown" once its main window is shown, then ends.
// Arguments: mode root instanceFolder [clip]
// root holds bin/ (program folder), data/ (with Options.kts), out/.

#include "apps/quorvid/MainFrm.h"
#include "apps/quorvid/QuorvidApplication.h"
#include "apps/quorvid/QuorvidMain.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFilesController.h"
#include "tests/support/ModalDoubles.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    quorvid::QuorvidApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args[1];
    const QDir root(args[2]);
    QTextStream out(stdout);

    ModalDoubles modal;
    quorvid::QuorvidStart start;
    modal.install(start.environment);
    start.environment.programFolder = root.filePath(QStringLiteral("bin/"));
    start.environment.dataFolder = root.filePath(QStringLiteral("data/"));
    start.environment.documentsFolder = root.filePath(QStringLiteral("Documents"));
    start.environment.systemTempFolder = root.filePath(QStringLiteral("tmp"));
    start.environment.processorCount = 2;
    start.environment.openFolder = [](const QString&) { return true; };
    start.instanceFolder = args[3];
    const QString clip = args.value(4);
    start.shown = [&](quorvid::TfrmMain& w) {
        if (mode == QLatin1String("show")) {
            out << (w.isVisible() ? "shown" : "hidden") << Qt::endl;
            QTimer::singleShot(100, &app, &QCoreApplication::quit);
            return;
        }
        w.catalog()->setCategoryIndex(0);
        w.catalog()->setProfileIndex(2);
        w.adder()->addFiles({clip});
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, &w, [&w, &out, poll, &mode, &root] {
            if (w.adder()->isAdding())
                return;
            if (!w.Converting) {
                w.btnStartClick();
                return;
            }
            if (mode == QLatin1String("convert")) {
                for (const QFileInfo& f : QDir(root.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files))
                    if (f.size() > 0) {
                        poll->stop();
                        out << "writing" << Qt::endl;
                        return;
                    }
                return;
            }
            if (!w.progressWindow() || !w.progressWindow()->Showed)
                return;
            poll->stop();
            out << "closing" << Qt::endl;
            w.close();
        });
        poll->start(20);
    };
    return quorvid::RunQuorvid(app, std::move(start));
}
