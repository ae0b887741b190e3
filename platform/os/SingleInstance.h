#pragma once
// One running instance per user and program. The first start holds a lock file and listens
// on a local socket named after the main window class; a later start sends it "activate"
// and ends. A lock or socket left by a crashed instance is taken over.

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
    // the program still starts). Secondary: another instance runs and took the "activate"
    // request. Unreachable: another instance holds the lock but did not answer in time.
    Role start(int timeoutMs = 3000);

    const QString& key() const { return key_; }
    // Full path of the local socket (in the per-user runtime folder).
    QString serverName() const;

signals:
    // A later start asked this instance to show itself.
    void activateRequested();

private:
    bool listen();
    bool sendActivate(int timeoutMs);
    void onNewConnection();

    QString key_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace platform::os
