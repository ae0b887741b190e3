// Quorvid as real processes: the close during a run with live preview ends the program, and
// the next start shows its window.

#include "common/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

namespace {

class QuorvidProcess : public ::testing::Test {
protected:
    QTemporaryDir root;
    QTemporaryDir instances;

    void SetUp() override
    {
        QDir().mkpath(root.filePath("bin/Languages"));
        QDir().mkpath(root.filePath("data"));
        QDir().mkpath(root.filePath("out"));
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd")), root.filePath("bin/KTVCD_CHS.ktd")));
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/Languages/CHS.lang")),
                                root.filePath("bin/Languages/CHS.lang")));
        common::IniFile f(root.filePath("data/Options.kts"));
        const QList<std::pair<const char*, QString>> options{
            {"ThreadCount", "2"}, {"ShowRTPreview", "1"}, {"AfterDone", "0"}, {"VideoOPP", root.filePath("out/")}};
        for (const auto& [key, value] : options)
            ASSERT_TRUE(f.writeString(QStringLiteral("Options"), QLatin1String(key), value));
    }
    QString clip(int seconds)
    {
        const QString file = root.filePath("clip.mp4");
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds), "-c:v", "mpeg4", "-c:a",
                 "aac", file});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0);
        return file;
    }
    std::unique_ptr<QProcess> start(const QString& mode, const QString& clipFile = {})
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        QStringList args{mode, root.path(), instances.path()};
        if (!clipFile.isEmpty())
            args << clipFile;
        p->start(QStringLiteral(PROBE_PATH), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    static QByteArray firstLine(QProcess& p)
    {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000))
                return p.readAll();
        return p.readLine().trimmed();
    }
};

TEST_F(QuorvidProcess, CloseDuringARunWithLivePreviewEndsTheProgramAndTheNextStartShowsItsWindow)
{
    auto running = start(QStringLiteral("run"), clip(60));
    ASSERT_EQ(firstLine(*running), QByteArray("closing"));
    // A start while the first one is going away still gets a window.
    auto next = start(QStringLiteral("show"));
    // Generous: a clip of a minute is far from converted by then.
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(running->waitForFinished(20000));
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(firstLine(*next), QByteArray("shown"));
    EXPECT_TRUE(next->waitForFinished(20000));
    if (running->state() != QProcess::NotRunning)
        running->kill();
}

// A conversion cut off by a kill leaves its part under a name that says it is unfinished, in
// the output folder, and nothing under the output's own name.
TEST_F(QuorvidProcess, AKilledConversionLeavesNothingUnderTheOutputsName)
{
    auto running = start(QStringLiteral("convert"), clip(90));
    ASSERT_EQ(firstLine(*running), QByteArray("writing"));
    running->kill();
    ASSERT_TRUE(running->waitForFinished(20000));
    const QStringList left = QDir(root.filePath("out")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(left[0].startsWith("clip.unfinished.")) << left[0].toStdString();
}

}  // namespace
