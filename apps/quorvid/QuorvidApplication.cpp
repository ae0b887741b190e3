/*
 * Wraps event delivery so that an exception leaving any event handler is caught instead of ending
 * the program. Its text, or the translated "unknown error" text for a non-standard exception, goes
 * to onException with fromEncoder false. The reporting_ flag keeps a failure thrown while a report
 * is showing from being reported again, and the event then counts as not handled.
 */
#include "apps/quorvid/QuorvidApplication.h"

#include "converter/queue/UiTextTable.h"

#include <exception>

namespace quorvid {

bool QuorvidApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (onException && !reporting_) {
            reporting_ = true;
            onException(QString::fromLocal8Bit(e.what()), false);
            reporting_ = false;
        }
    } catch (...) {
        if (onException && !reporting_) {
            reporting_ = true;
            onException(converter::uiText(QStringLiteral("Messages"), QStringLiteral("UnknownError")), false);
            reporting_ = false;
        }
    }
    return false;
}

}  // namespace quorvid
