#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One record read from another password manager's export, by meaning rather
// than by column: what the import stores for it and what it compares to find
// records the vault holds already.
class QVLImportedRecord
{
public:
    // The field type codes the import writes (QVLFieldTypes' codes), named
    // here once for every importer and for the export for other managers.
    static const QString& kTextType; // "1"
    static const QString& kPasswordType; // "2"
    static const QString& kUrlType; // "3"
    static const QString& kGenericType; // "6": shown as text or masked by its title
    static const QString& kOneTimeCodeType; // "7": an otpauth:// link or a Base32 secret

    struct Field
    {
        QString title;
        QString type;
        QString value;
    };

    QString title;
    QString userName;
    QString password;
    QStringList urls;
    QString totp;
    QStringList notes;
    // Label names, each made when the vault has no label of that name.
    QStringList labels;
    bool star = false;
    // Milliseconds since 1970-01-01 UTC; 0 when the file does not say.
    qint64 time = 0;
    // Columns without a meaning of their own, in file order.
    QVector<Field> extraFields;

    // The title, or the host name of the first web address when there is none.
    QString effectiveTitle() const;

    // The field titles the import gives the values it knows, in the current
    // language (looked up once per import: a lookup reads the language file).
    struct Titles
    {
        QString userName;
        QString password;
        QString website;
        QString oneTimeCode;
        static Titles current();
    };

    // Which fields of a record's "Fields" array hold its user name, password,
    // first web address and one-time code (the first with a value each; -1
    // when none). Typed fields count by their type; text and generic fields
    // and unknown codes by their titles, as the pages read them: a title like
    // a password's is the password, like a user name's the user name, like
    // "URL" or "Website" a web address; an e-mail field is the user name
    // when nothing else is.
    struct Roles
    {
        int user = -1;
        int password = -1;
        int url = -1;
        int oneTimeCode = -1;
    };
    static Roles rolesOf(const QJsonArray& fields);

    // The record object the vault's add takes ("Labels" holds labelIds): user
    // name first (so that lists show it under the title), then the password,
    // web addresses, the one-time code and the other fields; empty values
    // are left out. No icon: the pages draw the title's first letter.
    QJsonObject toRecord(const QString& labelIds, const Titles& titles) const;
};
