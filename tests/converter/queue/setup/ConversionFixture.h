#pragma once
// Common ground of the tests that run real conversions through the task set-up: one GUI
// application, FFmpeg kept quiet, the script input registered, and a set-up context that
// writes into the test's own temporary folder.

#include "converter/queue/scripts/ScriptFiles.h"
#include "converter/queue/setup/TaskSetup.h"
#include "platform/avs/ScriptInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

class ConversionFixture : public ::testing::Test {
protected:
    // name: the program's name; a literal, it must outlive the application.
    static void startApplication(const char* name)
    {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(name), nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        av_log_set_level(AV_LOG_QUIET);
        avs::registerScriptInput();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        context.options.outputFolder = dir.path() + QStringLiteral("/out/");
        ASSERT_TRUE(QDir().mkpath(context.options.outputFolder));
        context.rejected = &rejected;
        context.userStoppedAll = &stopped;
        // These runs have no task end to rename a scratch file: the engine writes the output.
        context.unfinishedName = false;
    }

    // Tasks that need a script get one, written into the test's own temp folder.
    void enableScripts()
    {
        scripts.emplace(dir.filePath(QStringLiteral("Temp")));
        context.scriptFiles = &*scripts;
        context.scriptSettings.programFolder = dir.filePath(QStringLiteral("program"));
        context.scriptSettings.tempFolder = scripts->tempFolder();
    }

    QTemporaryDir dir;
    converter::RejectedList rejected;
    std::atomic<bool> stopped{false};
    converter::TaskSetupContext context;
    std::optional<converter::ScriptFiles> scripts;
};
