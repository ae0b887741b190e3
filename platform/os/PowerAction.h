#pragma once
// The power action after a run (shut down, hibernate, stand by, ...), asked of systemd-logind.
// Nothing is ever forced: when logind or its policy refuses, the refusal comes back to the
// caller, who reports it.

#include <QString>
#include <QVariantList>

namespace platform::os {

// The action numbers the callers use; any other number logs off.
enum class PowerActionType : int {
    LogOff = 1,
    Restart = 2,
    ShutDown = 3,
    PowerOff = 4,  // once a forced power-off; here the same as ShutDown
    StandBy = 5,
    Hibernate = 6,  // also every number above 6
};

struct PowerActionResult {
    bool ok = false;
    QString errorName;   // D-Bus error name, such as "org.freedesktop.DBus.Error.AccessDenied"
    QString message;     // readable reason of a refusal or failure
};

// The boundary to the login manager: one method call on its Manager object.
class LoginManager {
public:
    virtual ~LoginManager() = default;
    virtual PowerActionResult callManager(const QString& method, const QVariantList& args) = 0;
};

// org.freedesktop.login1.Manager on the system bus.
class LogindLoginManager final : public LoginManager {
public:
    PowerActionResult callManager(const QString& method, const QVariantList& args) override;
};

// Asks the login manager for the action. Power actions pass interactive = false, so a
// policy that would ask for a password refuses instead; log off ends the program's own
// session (XDG_SESSION_ID, else the caller's session).
PowerActionResult AfterDonePowerAction(int type, LoginManager& manager);

// The same through logind on the system bus.
PowerActionResult AfterDonePowerAction(int type);

// A failed action as the user reads it: the program's own words (in the interface language),
// then the system's as the detail.
QString PowerActionFailureText(const QString& heading, const PowerActionResult& result);

}  // namespace platform::os
