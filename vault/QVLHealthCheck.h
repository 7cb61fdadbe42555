#pragma once

#include "passtools/QVLPasswordHealth.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <QVector>

#include <memory>
#include <optional>

class QSqlDatabase;
class QVLConnection;
class QVLWorkerThread;

// The health check of the vault's passwords (QVLPasswordHealth) over its
// records, decrypted here with the record key: weak, reused, old and missing
// passwords of the records outside the trash. Records without any field
// (notes only) are not logins and are left out; a record's password is its
// first password field with a value (QVLFieldTypes), its age comes from its
// history (QVLRecordHistory). Nothing leaves the program.
//
// Strength estimates are kept between checks, under a keyed digest of the
// password and the record's known texts (never the password itself), so that
// checking again after a change costs little; they are dropped when the
// record key changes.
class QVLHealthCheck
{
public:
    explicit QVLHealthCheck(QVLConnection& connection);
    ~QVLHealthCheck();

    QVLHealthCheck(const QVLHealthCheck&) = delete;
    QVLHealthCheck& operator=(const QVLHealthCheck&) = delete;

    // The records as the check sees them; false when the vault cannot be read.
    bool records(QList<QVLPasswordHealth::Record>* out);
    // The report as a JSON text for the pages (see report()); "" when the
    // vault cannot be read.
    QString reportText();
    // The same report without making the caller wait: the check runs on a
    // thread and a connection of its own (a first check of tens of thousands
    // of passwords takes seconds), and until its report is there, or when the
    // vault was written since it began, this gives {"pending":true} and
    // starts one if none is under way; ask again a moment later. Gives the
    // report made here and now when the check's own connection does not open.
    QString reportSoon();
    // Stops a check under way in the background and drops its report (the
    // vault locks or closes).
    void stopBackground();
    // The report: {"checked": records looked at,
    //   "weak": [{"id","title","score","warning":{"key","text"},"suggestions":[{"key","text"}]}],
    //   "reused": [[{"id","title"}, ...], ...],
    //   "old": [{"id","title","changed": ms,"days"}],
    //   "noPassword": [{"id","title"}]}
    static QString reportText(const QVLPasswordHealth::Report& report, int checked);

    // The records outside the trash whose password is `password`, but the one
    // with id exceptId, as a JSON array text [{"id","title"}]; "" when the
    // vault cannot be read. For the editor's warning that a password is
    // already used elsewhere: taken from the last list of uses made (by a
    // report or an earlier call) while nothing was written since, else from
    // a pass over the records, whose list is then kept.
    QString usesText(const QString& password, const QString& exceptId);

    // Forgets the kept estimates.
    void forget();
    // How many estimates are kept (for tests).
    int keptEstimates() const
    {
        const QMutexLocker lock(&m_estimatesMutex);
        return m_estimates.size();
    }

    // The clock of the "old" rule (ms since 1970-01-01 UTC); empty: the vault's clock.
    void setClock(std::function<qint64()> msecsSinceEpoch);

private:
    struct Use
    {
        QString id;
        QString title;
    };
    using Uses = QHash<QByteArray, QVector<Use>>;

    // The records of db, decrypted with recordKey.
    static bool records(const QSqlDatabase& db, const QString& recordKey, QList<QVLPasswordHealth::Record>* out);
    // The report over db's records; "" when they cannot be read or cancelled
    // (if given) was set on the way.
    // mark: the connection's change mark when the records were read (the
    // list of uses made on the way is kept under it).
    QString reportTextOn(const QSqlDatabase& db, const QString& recordKey, quint64 mark, const QAtomicInt* cancelled);
    QVLPasswordStrength estimate(const QString& password, const QStringList& userInputs);
    // Estimates the passwords of list that have no kept estimate yet, on
    // several threads when there are many (zxcvbn is most of a first check);
    // stops early when cancelled is set.
    void estimateAhead(const QList<QVLPasswordHealth::Record>& list, const QAtomicInt* cancelled);
    // The keyed digest an estimate is kept under.
    QByteArray estimateKey(const QString& password, const QStringList& userInputs) const;
    QByteArray digest(const QByteArray& data) const;
    // Who uses which password in list, and keeping that for usesText while
    // the change mark stays mark.
    Uses usesOf(const QList<QVLPasswordHealth::Record>& list) const;
    void keepUses(const Uses& uses, quint64 mark);

    QVLConnection& m_connection;
    std::function<qint64()> m_clock;
    // A random key made for this object: the digests mean nothing elsewhere.
    QByteArray m_digestKey;
    // The digest of the record key the estimates were made under.
    QByteArray m_recordKeyTag;
    QHash<QByteArray, QVLPasswordStrength> m_estimates;
    // Held while a report is made (here or in the background): the
    // estimates and their key tag are the one thing both share.
    mutable QMutex m_estimatesMutex;
    // The check in the background (reportSoon), its report and the vault's
    // change mark when it began.
    QString m_backgroundReport;
    quint64 m_backgroundMark = 0;
    // The records that use each password (under its estimate key without
    // known texts), as the last report or usesText found them, and the
    // change mark they hold for.
    Uses m_uses;
    std::optional<quint64> m_usesMark;
    QMutex m_usesMutex;
    std::unique_ptr<QVLWorkerThread> m_background; // last: it goes first
};
