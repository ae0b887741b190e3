// Starts as one instance of a program: prints "primary" and waits for "activate" requests
// (printing "activated" for each, and ending after the count given), or prints "secondary"
// and ends with 3 when another instance already runs.
// With "gone" it answers that it has no window, lets go of the instance and ends a moment
// later, as a program that is closing does.
// Arguments: key folder [activations to wait for] [gone]

#include "platform/os/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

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
    if (args.value(4) == QLatin1String("gone")) {
        instance.setActivateHandler([&] {
            out << "gone" << Qt::endl;
            instance.release();
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
            return false;
        });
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
