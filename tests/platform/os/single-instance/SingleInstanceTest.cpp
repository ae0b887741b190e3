/*
 * Starts the single-instance probe program as separate processes, all sharing one key and one
 * temporary folder. It then reads what each prints to tell which role it took. A start made while
 * a primary runs must end with exit code 3 and print "secondary", and the primary must print
 * "activated". Afterwards a later start must become primary again: after a normal end, after a
 * SIGKILL that leaves files behind, or after the primary hands over its instance. Different keys
 * never meet.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class SingleInstanceProcesses : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString key = QStringLiteral("Norvel_Test_Class");

    // Passes the key and folder held at call time, along with the number of activations, so
    // changing key between calls starts an instance under another key.
    std::unique_ptr<QProcess> start(int activations = 1, const QString& mode = {})
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{key, dir.path(), QString::number(activations)};
        if (!mode.isEmpty())
            args << mode;
        p->start(QStringLiteral(PROBE_PATH), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    static QByteArray firstLine(QProcess& p)
    {
        // If 20 s pass with no full line, this returns whatever was read, possibly empty, so the
        // comparison fails instead of hanging.
        while (!p.canReadLine())
            if (!p.waitForReadyRead(20000))
                return p.readAll();
        return p.readLine().trimmed();
    }
};

TEST_F(SingleInstanceProcesses, ASecondStartActivatesTheFirstAndEnds)
{
    auto first = start(2);
    ASSERT_EQ(firstLine(*first), QByteArray("primary"));

    for (int i = 0; i < 2; ++i) {
        auto second = start();
        // The secondary exits by itself, and its request reaches the primary before the line is
        // read below.
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitCode(), 3);
        EXPECT_EQ(second->readAllStandardOutput().trimmed(), QByteArray("secondary"));
        EXPECT_EQ(firstLine(*first), QByteArray("activated"));
    }
    // Two requests taken: the first instance ends by itself.
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitCode(), 0);

    // Once it has ended normally the next start is the running instance again.
    auto next = start();
    EXPECT_EQ(firstLine(*next), QByteArray("primary"));
    next->kill();
    next->waitForFinished(20000);
}

TEST_F(SingleInstanceProcesses, ALockAndSocketLeftByACrashAreTakenOver)
{
    auto crashed = start();
    ASSERT_EQ(firstLine(*crashed), QByteArray("primary"));
    ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
    ASSERT_TRUE(crashed->waitForFinished(20000));
    EXPECT_TRUE(QFile::exists(dir.filePath(key)));  // the socket is still there
    EXPECT_TRUE(QFile::exists(dir.filePath(key + QStringLiteral(".lock"))));

    auto restarted = start();
    ASSERT_EQ(firstLine(*restarted), QByteArray("primary"));
    auto second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_EQ(firstLine(*restarted), QByteArray("activated"));
    EXPECT_TRUE(restarted->waitForFinished(20000));
}

TEST_F(SingleInstanceProcesses, AnInstanceWhoseWindowIsGoneMakesTheNextStartRunItself)
{
    auto ending = start(5, QStringLiteral("gone"));
    ASSERT_EQ(firstLine(*ending), QByteArray("primary"));
    auto next = start();
    // The handler prints "gone", lets go of the instance and returns false; the waiting start then
    // becomes primary instead of ending as secondary.
    EXPECT_EQ(firstLine(*ending), QByteArray("gone"));
    EXPECT_EQ(firstLine(*next), QByteArray("primary"));
    EXPECT_TRUE(ending->waitForFinished(20000));
    next->kill();
    next->waitForFinished(20000);
}

TEST_F(SingleInstanceProcesses, OtherKeysRunSideBySide)
{
    auto a = start();
    ASSERT_EQ(firstLine(*a), QByteArray("primary"));
    // Only the key changes; the folder stays the same, so two primaries share one folder under
    // different names.
    key = QStringLiteral("Norvel_Other_Class");
    auto b = start();
    EXPECT_EQ(firstLine(*b), QByteArray("primary"));
    for (QProcess* p : {a.get(), b.get()}) {
        p->kill();
        p->waitForFinished(20000);
    }
}

}  // namespace
