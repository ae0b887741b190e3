#pragma once
// One running instance per user and program. The first start holds a lock file and listens
// on a local socket named after the main window class; a later start sends it "activate"
// and ends once the running instance answers that its window is shown. An instance that is
// closing lets go at once (release()), and one whose window is gone says so: the later start
// then waits for the lock and runs itself. A lock or socket left by a crashed instance is
// taken over.

#include <functional>

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace platform::os {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Unreachable };

    // key: the window class name, e.g. "Norvel_Brix_Class". folder: where the lock file and
    // the socket live; empty for the per-user runtime folder.
    explicit SingleInstance(QString key, QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Primary: this process is the running instance (also when no guard could be set up, so
    // the program still starts; also when the running one answered that its window is gone
    // and ended within the time). Secondary: another instance runs and showed its window.
    // Unreachable: another instance holds the lock but did not answer, or did not end, in time.
    Role start(int timeoutMs = 3000);

    // Answers an "activate" request: true when a window was shown. Without one, every request
    // counts as shown.
    void setActivateHandler(std::function<bool()> handler) { handler_ = std::move(handler); }
    // The program is closing: no request is taken any more and the next start runs itself.
    void release();

    const QString& key() const { return key_; }
    // Full path of the local socket (in the per-user runtime folder).
    QString serverName() const;

signals:
    // A later start asked this instance to show itself.
    void activateRequested();

private:
    bool listen();
    enum class Answer { Shown, Gone, None };
    Answer sendActivate(int timeoutMs);
    void onNewConnection();

    QString key_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    std::function<bool()> handler_;
};

}  // namespace platform::os
