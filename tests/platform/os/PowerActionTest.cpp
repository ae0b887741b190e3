#include "platform/os/PowerAction.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform::os;

namespace {

class FakeLoginManager : public LoginManager {
public:
    PowerActionResult callManager(const QString& method, const QVariantList& args) override
    {
        calls << qMakePair(method, args);
        return answer;
    }

    QList<QPair<QString, QVariantList>> calls;
    PowerActionResult answer{true, {}, {}};
};

}  // namespace

TEST(PowerAction, ActionNumbersMapToLogindMethodsNeverInteractive)
{
    struct Case { int type; const char* method; };
    for (const Case& c : {Case{2, "Reboot"}, Case{3, "PowerOff"}, Case{4, "PowerOff"},
                          Case{5, "Suspend"}, Case{6, "Hibernate"}, Case{7, "Hibernate"},
                          Case{1000, "Hibernate"}}) {
        SCOPED_TRACE(c.type);
        FakeLoginManager fake;
        EXPECT_TRUE(AfterDonePowerAction(c.type, fake).ok);
        ASSERT_EQ(fake.calls.size(), 1);
        EXPECT_EQ(fake.calls[0].first, QString::fromLatin1(c.method));
        EXPECT_EQ(fake.calls[0].second, QVariantList{false});
    }
}

TEST(PowerAction, OtherNumbersEndOwnSession)
{
    qputenv("XDG_SESSION_ID", "c7");
    for (int type : {1, 0, -1}) {
        SCOPED_TRACE(type);
        FakeLoginManager fake;
        AfterDonePowerAction(type, fake);
        ASSERT_EQ(fake.calls.size(), 1);
        EXPECT_EQ(fake.calls[0].first, QStringLiteral("TerminateSession"));
        EXPECT_EQ(fake.calls[0].second, QVariantList{QStringLiteral("c7")});
    }
    qunsetenv("XDG_SESSION_ID");
    FakeLoginManager fake;
    AfterDonePowerAction(1, fake);
    EXPECT_EQ(fake.calls[0].second, QVariantList{QString()});  // the caller's own session
}

TEST(PowerAction, RefusalComesBackOnceAndUnforced)
{
    FakeLoginManager fake;
    fake.answer = {false, QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                   QStringLiteral("Interactive authentication required.")};
    const PowerActionResult result = AfterDonePowerAction(4, fake);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorName, fake.answer.errorName);
    EXPECT_EQ(result.message, fake.answer.message);
    EXPECT_EQ(fake.calls.size(), 1);
}

TEST(PowerAction, MissingSystemBusIsAnErrorNotSuccess)
{
    // Only ever run against a bus that cannot exist, so nothing really powers off.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/norvel-test-bus");
    LogindLoginManager logind;
    const PowerActionResult result = logind.callManager(QStringLiteral("CanPowerOff"), {});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
}
