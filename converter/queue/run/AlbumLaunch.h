#pragma once
// Starting the album maker from the converter: its program in the program folder is started
// with the arguments (its path, "Brix"); the converter hides while it runs and shows itself
// again when it ends. Nothing waits: the process reports its end through the event loop.

#include <QObject>
#include <QString>

#include <functional>

class QProcess;

namespace converter {

class AlbumMakerLauncher : public QObject {
    Q_OBJECT
public:
    // program: the album maker's executable (program folder + "VexaPro").
    explicit AlbumMakerLauncher(QString program, QObject* parent = nullptr);

    const QString& program() const { return program_; }
    // The menu entry is enabled exactly when the program file exists.
    bool available() const;
    // Starts another album maker; false (and nothing hidden) when it cannot start.
    bool launch();
    int running() const { return running_; }

signals:
    void hideRequested();
    void showRequested();

private:
    QString program_;
    int running_ = 0;
};

}  // namespace converter
