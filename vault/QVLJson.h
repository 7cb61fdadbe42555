#pragma once

#include <QJsonValue>
#include <QString>

// JSON helpers for the texts the vault sends to pages and reads from them.
namespace QVLJson {

// Appends s to out with JSON string escaping (quotes, backslashes and
// control characters), without the surrounding quotes.
void appendEscaped(QString& out, const QString& s);
QString escaped(const QString& s);

// A page value read as text: strings as they are, whole numbers without a
// fraction or exponent, other numbers in their shortest form, true/false,
// null and missing values as the empty text, arrays and objects as compact JSON.
QString toText(const QJsonValue& value);

// Whether text is one complete JSON object (nested at most kMaxReadDepth levels).
bool isObjectText(const QString& text);

// How deep arrays and objects nest in a JSON text ("{}" is 1, "{"a":[]}" 2);
// brackets inside strings do not count.
int nestingDepth(const QString& json);

// The deepest a record's fields object may nest when it is written (import,
// add, update). A record's fields are a few levels deep; anything far deeper
// is refused rather than stored, well below the depth that reading accepts.
constexpr int kMaxWriteDepth = 64;
// The deepest a stored fields text may nest and still be listed as an object.
constexpr int kMaxReadDepth = 512;

} // namespace QVLJson
