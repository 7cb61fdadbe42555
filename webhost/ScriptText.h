#pragma once

#include <QString>

// Turning data into script source. Every place that builds script text from
// a value goes through here, so a value can never become code.
namespace ScriptText {

// A complete double-quoted script string literal holding text (JSON string
// escaping, plus the two line separators that script literals may not hold).
QString quoted(const QString& text);

// text escaped for use between single quotes in a script literal: quotes,
// backslashes, line breaks and other control characters are escaped.
QString escapeSingleQuoted(const QString& text);

} // namespace ScriptText
