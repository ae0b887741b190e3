// Quorvid: one instance per user; a later start hands over to the running one and ends.

#include "apps/quorvid/QuorvidApplication.h"
#include "apps/quorvid/QuorvidMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    quorvid::QuorvidApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvelsoft"));
    QApplication::setApplicationName(QStringLiteral("Quorvid"));
    quorvid::QuorvidStart start;
    start.environment = quorvid::QuorvidEnvironment::fromSystem();
    return quorvid::RunQuorvid(app, std::move(start));
}
