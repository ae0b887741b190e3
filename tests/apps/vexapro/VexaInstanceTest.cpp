#include "tests/support/EventWait.h"
#include "apps/vexapro/VextoFrm.h"
#include "platform/os/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_instance_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

class VexaProProcesses : public ::testing::Test {
protected:
    QTemporaryDir home;

    void SetUp() override
    {
        app();
        // The test process and the programs it starts share one per-user runtime folder.
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            QDir().mkpath(home.filePath(QLatin1String(v)));
    }
    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("XDG_DATA_HOME")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("XDG_CONFIG_HOME")));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VEXAPRO_PATH), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    QString key() const { return QString::fromLatin1(vexapro::TfrmVexto::kWindowClass); }
};

TEST_F(VexaProProcesses, ALaterStartActivatesTheRunningInstanceAndEnds)
{
    // This process holds the instance: the real program hands over to it and ends at once.
    {
        platform::os::SingleInstance running(key());
        ASSERT_EQ(running.start(), platform::os::SingleInstance::Role::Primary);
        int activations = 0;
        QObject::connect(&running, &platform::os::SingleInstance::activateRequested, [&] { ++activations; });
        auto second = start({QStringLiteral("Brix")});
        ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        // Its request may still be on its way through this process's socket when it has ended.
        ASSERT_TRUE(waitUntil([&] { return activations > 0; }));
        EXPECT_EQ(activations, 1);
        EXPECT_FALSE(QFile::exists(home.filePath("XDG_DATA_HOME/Norvelsoft/VexaPro/Settings.kts")));
    }

    // The real program runs (without its splash) and takes the activation of a later start.
    auto first = start({QStringLiteral("Brix")});
    const QString settings = home.filePath(QStringLiteral("XDG_DATA_HOME/Norvelsoft/VexaPro/Settings.kts"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(settings); }));
    platform::os::SingleInstance later(key());
    EXPECT_EQ(later.start(), platform::os::SingleInstance::Role::Secondary);
    // A second start of the program itself ends at once and leaves the first running.
    auto second = start({});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    first->terminate();
    EXPECT_TRUE(first->waitForFinished(20000));
}

}  // namespace
