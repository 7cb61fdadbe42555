#pragma once

#include <QString>

class QVLAccount;
class QVLConnection;

// Recovery of a forgotten master password. A request stores its time in the
// account row and gives the query that the product's web server turns into
// a mail with a number; the number, computed here from the e-mail, the
// creation time and the request time, proves that the person reads that
// mail. A new request replaces the number; a password change ends it.
class QVLRecovery
{
public:
    QVLRecovery(QVLConnection& connection, QVLAccount& account);

    QVLRecovery(const QVLRecovery&) = delete;
    QVLRecovery& operator=(const QVLRecovery&) = delete;

    // The address the query goes to (empty when no web server is configured).
    static QString getRecoverUrl();
    // Stores a new request and returns its query, "E=...&M=...&L=...".
    QString getRecoverData(const QString& email);
    // The number of the current request; empty when the row cannot be read.
    QString makeValidateNum();
    // True when number is the current number (never for an empty one).
    bool checkValidateNum(const QString& number);

private:
    QVLConnection& m_connection;
    QVLAccount& m_account;
};
