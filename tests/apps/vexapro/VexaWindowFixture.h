#pragma once
// What the tests of VexaPro's real window share: a program folder, a per-user data folder and a
// media folder in one temporary root, the shipped files copied in, the settings written before
// the window reads them, and the environment the window is made with.

#include "apps/vexapro/VexaEnvironment.h"
#include "apps/vexapro/VextoFrm.h"
#include "common/IniFile.h"
#include "tests/support/ModalDoubles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include "tests/support/TestPaths.h"

class VexaWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("bin/"));
    QString dataFolder = root.filePath(QStringLiteral("data/VexaPro/"));
    QString media = root.filePath(QStringLiteral("media/"));
    QString documents = root.filePath(QStringLiteral("Documents"));
    ModalDoubles modal;

    void makeFolders()
    {
        QDir().mkpath(programFolder + QStringLiteral("Languages"));
        QDir().mkpath(dataFolder);
        QDir().mkpath(media);
    }
    void shipLanguage()
    {
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/Languages/Vexa_CHS.lang")),
                                programFolder + QStringLiteral("Languages/Vexa_CHS.lang")));
    }
    void shipProfiles()
    {
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTMTV.ktm")), programFolder + QStringLiteral("KTMTV.ktm")));
    }
    // The rim frames the build draws.
    void shipRims()
    {
        const QDir shipped((testpaths::programDir() + QStringLiteral("/pictures/rim")));
        QDir().mkpath(programFolder + QStringLiteral("pictures/rim"));
        for (const QString& f : shipped.entryList({QStringLiteral("*.png")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), programFolder + QStringLiteral("pictures/rim/") + f));
    }
    void writeOption(const char* key, const char* value)
    {
        common::IniFile f(dataFolder + QStringLiteral("Settings.kts"));
        ASSERT_TRUE(f.writeString(QStringLiteral("options"), QLatin1String(key), QLatin1String(value)));
    }
    // The folders above and the test's modal services.
    vexapro::VexaEnvironment environment(int processorCount)
    {
        vexapro::VexaEnvironment env;
        env.programFolder = programFolder;
        env.dataFolder = dataFolder;
        env.documentsFolder = documents;
        env.processorCount = processorCount;
        modal.install(env);
        return env;
    }
    // Shows the window and lets its first activation run.
    static std::unique_ptr<vexapro::TfrmVexto> showWindow(const vexapro::VexaEnvironment& env)
    {
        auto w = std::make_unique<vexapro::TfrmVexto>(env);
        w->show();
        w->activateWindow();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return w;
    }
};
