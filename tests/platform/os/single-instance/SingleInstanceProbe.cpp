// Starts as one instance of a program: prints "primary" and waits for "activate" requests
// (printing "activated" for each, and ending after the count given), or prints "secondary"
// and ends with 3 when another instance already runs.
// Arguments: key folder [activations to wait for]

#include "platform/os/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int wanted = args.size() > 3 ? args[3].toInt() : 1;

    QTextStream out(stdout);
    platform::os::SingleInstance instance(args[1], args[2]);
    switch (instance.start(5000)) {
    case platform::os::SingleInstance::Role::Secondary:
        out << "secondary" << Qt::endl;
        return 3;
    case platform::os::SingleInstance::Role::Unreachable:
        out << "unreachable" << Qt::endl;
        return 4;
    case platform::os::SingleInstance::Role::Primary:
        break;
    }
    int count = 0;
    QObject::connect(&instance, &platform::os::SingleInstance::activateRequested, &app, [&] {
        out << "activated" << Qt::endl;
        if (++count >= wanted)
            app.quit();
    });
    out << "primary" << Qt::endl;
    return app.exec();
}
