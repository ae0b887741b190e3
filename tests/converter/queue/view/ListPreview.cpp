// Shows the task list with sample tasks in every state, the add-file window's rejected list
// and the information window of a file given on the command line, for a look by eye.
#include "TreeBuilder.h"

#include "converter/queue/mediainfo/FileInfoWindow.h"
#include "converter/queue/sources/AddFileWindow.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace converter;
using namespace viewtest;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument gives the seconds before the application quits by itself; a missing,
    // non-numeric or zero value leaves the windows open until they are closed by hand.
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 0;
    // A second argument names a media file whose information window is shown; without it that
    // window is skipped.
    const QString infoFile = argc > 2 ? QString(argv[2]) : QString();

    TaskTree tree;
    TaskListView view(tree);
    view.setWindowTitle("vsttree");
    QList<QIcon> icons;
    // Each colour becomes one image index, drawn as a 16 by 16 square, so each task kind gets its
    // own plain icon in the list.
    const QColor kinds[] = {Qt::darkGray, Qt::darkBlue, Qt::blue, Qt::darkGreen, Qt::darkCyan, Qt::white, Qt::darkRed};
    for (const QColor& c : kinds) {
        QPixmap p(16, 16);
        p.fill(c);
        icons << QIcon(p);
    }
    view.taskModel()->setImageList(icons);
    view.UpdateLanguage();

    // The samples cover a bar part way, a finished task with its elapsed time, one still
    // preparing, one with a subtitle, an unchecked one, a merged item of three inputs, a file cut
    // into two clips and a disc with two titles.
    addFile(tree, "holiday")->data().Progress = 42.5;
    TaskNode* done = addFile(tree, "concert");
    done->data().Progress = 100;
    done->data().elespTime = "00:31 / 00:00";
    addFile(tree, "interview")->data().Progress = kProgressPreparing;
    TaskNode* sub = addFile(tree, "lecture");
    sub->data().OutFileSet->SubtitleEnabled = true;
    sub->data().OutFileSet->SubtitleFile = "/in/lecture.srt";
    addFile(tree, "skipped")->data().CheckState = TCheckState::csUncheckedNormal;
    addMerged(tree, {"part1", "part2", "part3"});
    addTrimmed(tree, "match", 2);
    addDisc(tree, 2);
    view.expandAll();
    view.resize(760, 360);
    view.move(10, 10);
    view.show();

    TfrmAddFile add;
    add.move(60, 400);
    add.addRejected("/home/user/Videos/broken.mp4");
    add.addRejected("/home/user/Videos/notes.txt");
    // The error list, the OK button and FCanClose are set by hand so the window shows the state it
    // reaches after rejecting files, with the gauge hidden.
    add.lbxErrFile->show();
    add.btnOk->show();
    add.spSkinGauge1->hide();
    add.FCanClose = true;
    add.setWindowModality(Qt::NonModal);
    add.show();

    if (!infoFile.isEmpty()) {
        // Made without a parent, this window stays until the application exits.
        auto* info = new TfrmFileInfo;
        info->setFacts(BuildFileInfos(infoFile));
        info->move(800, 10);
        info->show();
    }
    // The seconds are turned into the milliseconds that singleShot expects.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
