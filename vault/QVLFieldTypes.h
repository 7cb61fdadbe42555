#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The field type codes of a record's fields object (the "Type" of each entry
// of its "Fields" array) and the rules the pages apply to them, for the
// native code that reads records: which field holds the password, which
// values an attacker could know. The pages' records.js applies the same rules.
class QVLFieldTypes
{
public:
    static const QString kText; // "1"
    static const QString kPassword; // "2"
    static const QString kUrl; // "3"
    static const QString kEmail; // "4"
    static const QString kNumber; // "5"
    // "6": what the import writes; a password when its title reads like one, else text.
    static const QString kGeneric;
    // "7": an otpauth://totp/ link or a bare Base32 secret of a one-time code.
    static const QString kOneTimeCode;

    // The type a field is treated as: generic and unknown codes become a
    // password or text by the title.
    static QString effectiveType(const QString& type, const QString& title);
    static bool isPassword(const QJsonObject& field);
    // The value of the first password field that has one; "" when none.
    static QString firstPassword(const QJsonObject& fields);
    // Whether the fields object has at least one field.
    static bool hasFields(const QJsonObject& fields);
    // The values of its text, e-mail and web address fields: what an
    // attacker may know about the record (user names, addresses).
    static QStringList userInputs(const QJsonObject& fields);
};
