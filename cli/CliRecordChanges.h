#pragma once

#include "cli/CliRecord.h"

#include <QCommandLineOption>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class CliContext;
class CliVault;
class QCommandLineParser;

// What "add" and "edit" change in a record, read from their options: the
// title, user name, web address, one-time code, password (generated, or
// typed without echo), labels, note and star. A change lands in the record's
// fields as the pages' editor puts it there: the field of that kind the
// record has, or a new field with the pages' title and type code.
class CliRecordChanges
{
public:
    // The options; edit adds --title, --unstar and --restore.
    static QList<QCommandLineOption> options(bool forEdit);
    static QString details(bool forEdit);

    // Reads and checks the options (a password to generate is generated), before
    // the vault is opened. An exit code, the problem told.
    int parse(CliContext& ctx, const QCommandLineParser& parser);
    // Reads the record's password when asked for, after the master password.
    int readPassword(CliContext& ctx);
    // Whether any change was asked for.
    bool isEmpty() const;
    bool restores() const { return m_restore; }
    bool generatedPassword() const { return m_generated; }

    // Turns label names into ids, adding labels that do not exist yet; runs
    // in the caller's write transaction.
    int resolveLabels(CliContext& ctx, CliVault& vault, QMap<QString, QString>& labels);
    // Applies the changes (labels resolved first).
    void applyTo(CliRecord& record) const;

    ~CliRecordChanges();

private:
    std::optional<QString> m_title;
    std::optional<QString> m_user;
    std::optional<QString> m_url;
    std::optional<QString> m_otp;
    std::optional<QString> m_password;
    std::optional<QString> m_note;
    std::optional<bool> m_star;
    std::optional<QStringList> m_labelNames;
    QStringList m_labelIds;
    // Ids of the labels the vault knows, to keep the others a record lists.
    QStringList m_knownLabelIds;
    bool m_generated = false;
    bool m_prompt = false;
    bool m_restore = false;
};
