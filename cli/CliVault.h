#pragma once

#include "cli/CliRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class CliContext;
class QSqlError;
class QVLData;

// The vault file as the command-line tool opens it: found at --vault or the
// program's own path, recognised, unlocked with the e-mail and the master
// password, and read or written in transactions under SQLite's locking, so
// that the desktop program may hold the same file open meanwhile. A vault
// that another process keeps busy for longer than the driver's wait is a
// clear failure, never an empty or partial answer.
//
// Every function that returns int returns an exit code of CliContext, and
// has already told the user what went wrong when it is not kExitOk.
class CliVault
{
public:
    enum class Kind { Standard, Protected };

    explicit CliVault(CliContext& context);
    ~CliVault();

    CliVault(const CliVault&) = delete;
    CliVault& operator=(const CliVault&) = delete;

    // Finds the file, tells its kind, asks for the master password (and the
    // e-mail, where the vault does not tell it) and unlocks the records.
    int open();

    QVLData& data() { return *m_data; }
    QString path() const { return m_path; }
    Kind kind() const { return m_kind; }
    // The account's e-mail address as the vault was unlocked with it.
    QString email() const { return m_email; }
    // The master password the vault was unlocked with (a password change and
    // a conversion need it again); wiped when this object goes.
    QString masterPassword() const { return m_password; }

    // A read of one consistent state of the vault, until commit() or rollback().
    int beginRead();
    // A write transaction that holds the vault's write lock from its start, so
    // that every later statement of it runs without waiting.
    int beginWrite();
    int commit();
    void rollback();

    // Labels and the record ref names (see find), in one read of the vault.
    int readOne(const QString& ref, CliRecord* record, QMap<QString, QString>* labels);

    // In the caller's transaction:
    // Every record, trash included, in the vault's order (ascending id),
    // without its icon (no command shows one; an icon can be most of a row).
    int loadRecords(QList<CliRecord>* records);
    // The same, each record handed to visit and let go: what a command keeps
    // of 10,000 records is what it needs.
    int forEachRecord(const std::function<void(const CliRecord&)>& visit);
    // Label id -> name.
    int loadLabels(QMap<QString, QString>* labels);
    // The record named by ref, whole: a record id, else a title (exactly,
    // then without case; records outside the trash first). A title that
    // names several records is an error that lists them. Only the titles
    // are read to find it.
    int find(const QString& ref, CliRecord* found);

    // A new master password: typed twice without echo on a terminal, else
    // one line of standard input; at least kMinPasswordLength characters.
    static int readNewPassword(CliContext& ctx, QString* password);
    // The pages' rules for a new account.
    static constexpr int kMinPasswordLength = 8;
    static bool isValidEmail(const QString& email);

    // The id of a label given by name (exactly, then without case) or by id;
    // "" when none matches.
    static QString labelId(const QMap<QString, QString>& labels, const QString& nameOrId);

    // The title the pages give the user-name field in the current language.
    static QString userNameTitle();
    // Field titles of a new record, as the pages name them.
    static QString passwordTitle();
    static QString websiteTitle();
    static QString oneTimeCodeTitle();

    // Whether an SQL error is the vault being locked by another process.
    static bool isBusy(const QSqlError& error);
    // Tells the user that another process keeps the vault busy.
    int busy();

private:
    // The records a statement of the record codec reads (with :id bound when id >= 0).
    int loadRows(const char* sql, qint64 id, const std::function<void(const CliRecord&)>& visit);
    int loadRows(const char* sql, qint64 id, QList<CliRecord>* records);
    // The e-mail to unlock with: --email, else what the vault or the settings tell.
    int chooseEmail();
    int unlockStandard();
    int openProtected();
    // The master password, asked without echo (or one line of standard input).
    bool readMasterPassword();

    CliContext& m_ctx;
    QString m_path;
    QString m_email;
    QString m_password;
    Kind m_kind = Kind::Standard;
    std::unique_ptr<QVLData> m_data;
};
