#pragma once
// The application of the preview tests, made once, with what the preview plays through: the
// native picture filters and the script input.

#include "platform/avs/ScriptInput.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeHueFilter.h"

#include <QApplication>

// name: the program's name; a literal, it must outlive the application.
inline QApplication& previewApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* a = [] {
        auto* created = new QApplication(argc, argv);
        media::RegisterNativeEq(true);
        media::RegisterNativeHue(true);
        avs::registerScriptInput();
        return created;
    }();
    return *a;
}
