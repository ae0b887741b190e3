#pragma once
// Apply to All: the chosen fields of the edited picture copied into every other picture of the
// list, and each picture whose look changes composed and stored again.
//
// The field copies run on a worker over a snapshot of the list (the list cannot change
// meanwhile: the editor is modal over the window that owns it). The model, every composition
// and the progress run on the main thread, one picture per event, so the window keeps
// repainting and answering. The edited picture itself is never touched here (the editor's own
// write-back stores it). finished comes once, on the main thread, after the last picture.

#include "album/dialogs/editor/EditorModel.h"
#include "album/lists/AlbumListModel.h"

#include <QObject>
#include <functional>
#include <thread>

namespace album::editor {

class ApplyToAllRun : public QObject {
    Q_OBJECT
public:
    // Composes and stores one picture (EditedPicture.h, or the window's own preview path).
    using StorePicture = std::function<void(TMyRec& record)>;

    ApplyToAllRun(AlbumListModel& pictures, StorePicture store, QObject* parent = nullptr);
    ~ApplyToAllRun() override;

    // Starts the copy of `edited`'s chosen fields; `edited` is the record as just written.
    void start(const ApplyChoice& choice, const TMyRec& edited);
    bool running() const { return running_; }

signals:
    void progress(int value, int maximum);
    void finished();

private:
    void step();

    AlbumListModel& pictures_;
    StorePicture store_;
    std::thread worker_;
    bool running_ = false;
    bool recompose_ = false;
    QString editedId_;
    QList<TMyRec> copied_;  // written by the worker until it hands over, then main thread only
    int next_ = 0;
    int done_ = 0;
};

}  // namespace album::editor
