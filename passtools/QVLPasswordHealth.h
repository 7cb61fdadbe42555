#pragma once

#include "passtools/QVLLocalText.h"
#include "passtools/QVLPasswordStrength.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The health check of a vault's passwords: weak ones (zxcvbn score 0 to 2,
// with zxcvbn's words for why), reused ones (grouped), old ones (not changed
// for more than a year) and records with no password. It works on plain
// values, so any caller can feed it, and sends nothing anywhere. Passwords
// are compared by a keyed hash under a key made for each check and wiped
// after it, so no extra copy of a password is kept for the comparison.
class QVLPasswordHealth
{
public:
    // One record as the check sees it.
    struct Record
    {
        QString id;
        QString title;
        QString password;
        // Last change of the password (or the record), milliseconds since
        // 1970-01-01 UTC; 0 or less when unknown, which is never called old.
        qint64 changedMSecs = 0;
        // Texts an attacker could know (user name, e-mail, web address); the
        // title is always taken as one.
        QStringList userInputs;
    };
    // A record named in the report.
    struct Item
    {
        QString id;
        QString title;
    };
    struct WeakItem
    {
        QString id;
        QString title;
        int score = 0;
        QVLLocalText warning;
        QList<QVLLocalText> suggestions;
    };
    struct OldItem
    {
        QString id;
        QString title;
        qint64 changedMSecs = 0;
        // Whole days since the change.
        int ageDays = 0;
    };
    // Every list keeps the order of the records given.
    struct Report
    {
        QList<WeakItem> weak;
        // Groups of two or more records with the same password, each in the
        // order of the records, the groups in the order of their first record.
        QList<QList<Item>> reused;
        QList<OldItem> old;
        QList<Item> noPassword;

        int weakCount() const { return weak.size(); }
        // Records whose password another record uses too.
        int reusedCount() const;
        int oldCount() const { return old.size(); }
        int noPasswordCount() const { return noPassword.size(); }
    };

    // The highest score that counts as weak.
    static constexpr int kWeakScore = 2;

    Report check(const QList<Record>& records) const;

    // Replaces the clock (milliseconds since 1970-01-01 UTC); an empty
    // function restores the system clock.
    void setClock(std::function<qint64()> msecsSinceEpoch);

    // How a password's strength is estimated: QVLPasswordStrength::estimate
    // unless a caller gives its own (a cache of earlier estimates, say).
    using Estimator = std::function<QVLPasswordStrength(const QString& password, const QStringList& userInputs)>;
    void setEstimator(Estimator estimator);

private:
    std::function<qint64()> m_clock;
    Estimator m_estimator;
};
