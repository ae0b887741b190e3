#pragma once
// Formatting of UI texts with Delphi-style placeholders: %s %d %u %x %f %e %g %n %m, widths,
// precisions ("%.2d", "%.2f"), "%%" and indexed arguments ("%0:s", "%1:s"). Texts come from
// language files the user may edit, so a text whose placeholders do not fit its arguments is
// never trusted: safeFormat falls back to the built-in default.

#include <QString>
#include <optional>
#include <variant>
#include <vector>
#include <cstdint>

namespace common {

using FormatArg = std::variant<int64_t, double, QString>;
using FormatArgs = std::vector<FormatArg>;

// The formatted text, or nothing when a placeholder is malformed, refers to a missing
// argument, or does not match its argument's kind.
std::optional<QString> delphiFormat(const QString& text, const FormatArgs& args);

// Formats text; when it does not fit, formats builtinDefault instead; when that does not fit
// either, returns builtinDefault unformatted.
QString safeFormat(const QString& text, const QString& builtinDefault, const FormatArgs& args);

}  // namespace common
