#pragma once
// The application object: an exception that would leave an event handler is caught here
// and handed to the main window's error message instead of ending the program.

#include <QApplication>
#include <functional>

namespace quorvid {

class QuorvidApplication : public QApplication {
public:
    QuorvidApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // message, thrown by the media engine
    std::function<void(const QString& message, bool fromEncoder)> onException;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool reporting_ = false;
};

}  // namespace quorvid
