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

// Whether text is one complete JSON object.
bool isObjectText(const QString& text);

} // namespace QVLJson
