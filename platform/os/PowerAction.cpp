/*
 * Carries out after-run power actions as method calls on logind's Manager object over the system
 * D-Bus. AfterDonePowerAction maps the action number to a method and passes it to a LoginManager,
 * which tests can replace. The logind implementation turns bus and call failures into a
 * PowerActionResult, and PowerActionFailureText makes that result readable.
 */
#include "platform/os/PowerAction.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform::os {

PowerActionResult LogindLoginManager::callManager(const QString& method, const QVariantList& args)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // With no system bus, the bus's own error is returned, with a fixed message when it has none.
    if (!bus.isConnected()) {
        const auto error = bus.lastError();
        return {false, error.name(),
                error.message().isEmpty() ? QStringLiteral("The system bus is not available.")
                                          : error.message()};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), method);
    call.setArguments(args);
    // logind may only ask polkit for a password when interactive; we never are.
    call.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage reply = bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, reply.errorName(), reply.errorMessage()};
    // A call that neither replied nor failed counts as a failure with no error name.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {false, {}, QStringLiteral("The login manager gave no reply.")};
    return {true, {}, {}};
}

PowerActionResult AfterDonePowerAction(int type, LoginManager& manager)
{
    // This single boolean is logind's interactive argument to Reboot, PowerOff, Suspend and
    // Hibernate.
    const QVariantList notInteractive{false};
    switch (type) {
    case int(PowerActionType::Restart):
        return manager.callManager(QStringLiteral("Reboot"), notInteractive);
    case int(PowerActionType::ShutDown):
    case int(PowerActionType::PowerOff):
        return manager.callManager(QStringLiteral("PowerOff"), notInteractive);
    case int(PowerActionType::StandBy):
        return manager.callManager(QStringLiteral("Suspend"), notInteractive);
    default:
        break;
    }
    // Numbers above StandBy hibernate (6, and 9 alike); LogOff and any number below it, zero and
    // negatives included, end the session.
    if (type > int(PowerActionType::StandBy))
        return manager.callManager(QStringLiteral("Hibernate"), notInteractive);
    // An empty session id names the caller's own session.
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    return manager.callManager(QStringLiteral("TerminateSession"), {session});
}

PowerActionResult AfterDonePowerAction(int type)
{
    LogindLoginManager logind;
    return AfterDonePowerAction(type, logind);
}

QString PowerActionFailureText(const QString& heading, const PowerActionResult& result)
{
    // The message comes first; the D-Bus error name stands in when the message is empty, and the
    // heading stands alone when both are empty.
    const QString detail = result.message.isEmpty() ? result.errorName : result.message;
    return detail.isEmpty() ? heading : heading + QStringLiteral("\n\n") + detail;
}

}  // namespace platform::os
