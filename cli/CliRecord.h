#pragma once

#include "vault/QVLRecordCodec.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One password record as the command-line tool reads and writes it: the
// record text of the vault (one JSON object) taken apart into the values the
// commands work on, and put together again exactly as the pages put it
// together. Whatever the tool does not know (members of the fields object or
// of a field that a later version adds) travels back unchanged.
class CliRecord
{
public:
    // The field type codes of the pages ("Type" of a field).
    static const QString kText; // "1"
    static const QString kPassword; // "2": masked, never printed unless asked
    static const QString kUrl; // "3"
    static const QString kEmail; // "4"
    static const QString kNumber; // "5"
    static const QString kGeneric; // "6": written by the import; shown as text or password by its title
    static const QString kOneTimeCode; // "7": an otpauth:// link or a Base32 secret

    struct Field
    {
        QString title;
        QString type;
        QString value;
        // The field object as it came, for the members the tool leaves alone.
        QJsonObject raw;
    };

    qint64 id = 0;
    QString title;
    bool deleted = false;
    bool star = false;
    // Label ids as the record lists them, ids of deleted labels included.
    QStringList labelIds;
    QString iconBGColor;
    QString icon;
    // Last change, milliseconds since 1970-01-01 UTC.
    qint64 timeStamp = 0;
    QString externSeting;
    QVector<Field> fields;
    QStringList notes;
    // False when the fields did not decrypt to an object (a damaged column):
    // such a record can be listed but neither shown nor changed.
    bool readable = true;
    // The fields object as it came, for its members other than "Fields" and "Note".
    QJsonObject rawBody;

    // A record as the vault's record codec reads it from a row.
    static CliRecord fromCodec(const QVLRecordCodec::Record& record);
    // A record object of the record text (an export document, a converted CSV row).
    static CliRecord fromVault(const QJsonObject& record);
    // The record object that the vault's add and update take: the same
    // members, in the same forms, as the pages send. An empty time stamp
    // tells the vault to stamp the record with the current time.
    QJsonObject toVault() const;

    // The type a field is shown and treated as: generic fields and unknown
    // codes become a password when their title reads like one, else text.
    static QString effectiveType(const Field& field);
    static bool isSecret(const Field& field);
    // "text", "password", "url", "email", "number", "otp"; the code itself for
    // a code the tool does not know.
    static QString typeName(const QString& type);

    // The first field of that effective type (with a value, unless asked
    // otherwise), or -1.
    int firstFieldOfType(const QString& type, bool withValue = true) const;
    // The field that holds the user name: one titled like a user name (the
    // given title first), else the first e-mail field, else -1.
    int userNameField(const QString& userNameTitle) const;
    // The field named by title (compared without case), or -1.
    int fieldTitled(const QString& title) const;

    QString userName(const QString& userNameTitle) const;
    QString url() const;
    QString password() const;
    // What a list shows under the title: the user name, else the first
    // value that is neither secret nor a web address, else a web address.
    QString subtitle(const QString& userNameTitle) const;

    // Whether every word of query (lower case) is in the title or a value
    // that is not secret, as the pages' search matches.
    bool matches(const QStringList& lowerWords) const;

    // Every generic field takes the type it is shown as, as the pages' editor
    // does when a record is edited.
    void settleGenericTypes();
};
