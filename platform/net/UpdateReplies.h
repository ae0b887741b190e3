#pragma once
// What both programs' update services answer first: the announced build number, the eight
// decimal digits at characters 3 to 10 of the reply (the first two are not looked at).

#include <QString>

#include <optional>

namespace platform::net {

// None when those characters are not eight digits 0 to 9.
std::optional<int> ParseBuildNumber(const QString& reply);

}  // namespace platform::net
