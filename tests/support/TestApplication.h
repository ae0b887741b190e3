#pragma once
// The one application object of a test program that opens windows, made on first use.
#include <QApplication>

// name: the program's name; a literal, it must outlive the application.
inline void ensureTestApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}
