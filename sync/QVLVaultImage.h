#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The contents of one vault file held in memory for a merge: the account
// row, the labels, the field names and every password record as its stored
// row. A row keeps every column of tb_password, also columns this program
// does not know, so that whatever a newer program stores in a record comes
// through a merge unchanged.
class QVLVaultImage
{
public:
    // One stored row of tb_password: the values in the table's column order.
    using Row = QVector<QVariant>;

    // The parts of the account row a merge and the sync verdict look at.
    struct Account
    {
        QString email;
        QString passwordHash;
        QString verifyCode;
        QString createTime;
        QString lastModifyTime;
        // The cloud-drive settings JSON text (decoded from its stored Base64).
        QString cloudDriveInfo;

        // The change counter of the cloud-drive settings (0 when unreadable).
        int counter() const;
    };

    // Where the columns the merge reads are in a Row (-1 when missing).
    struct Columns
    {
        int id = -1, title = -1, deleted = -1, star = -1, timeStamp = -1, icon = -1, iconBGColor = -1,
            externSeting = -1, labels = -1, fields = -1;
    };

    // Reads the vault file at path through a connection of its own under
    // fileKey. False (and an empty image) when the file is missing, does not
    // open under that key, or lacks one of the four tables.
    bool read(const QString& path, const QString& fileKey);
    // The same from a connection that is open already.
    bool read(QSqlDatabase db);
    // Only the account row of the file at path; false when it cannot be read.
    static bool readAccount(const QString& path, const QString& fileKey, Account* account);

    // Opens path under fileKey as connectionName (replacing a stale
    // registration); the caller closes it and removes the registration. A
    // missing file fails without being created.
    static QSqlDatabase openFile(const QString& path, const QString& fileKey, const QString& connectionName);
    // Closes db and removes its registration.
    static void closeFile(QSqlDatabase& db);

    // The record key of this vault's records (derived from its stored
    // password hash; empty when the hash is not a hash).
    QString recordKey() const;

    // Writes into db (holding the contents of current) what it takes to hold
    // target instead: deleted, inserted and changed records (with the ids of
    // target), labels and field names. Runs in the caller's transaction;
    // false at the first statement that fails.
    static bool writeChanges(QSqlDatabase db, const QVLVaultImage& current, const QVLVaultImage& target);

    QStringList columnNames;
    Columns columns;
    QMap<qint64, Row> records;
    QMap<qint64, QString> labels;
    // Field names in id order, decoded.
    QStringList fieldNames;
    Account account;
    // The AUTOINCREMENT counters: the highest id ever given out.
    qint64 recordSequence = 0;
    qint64 labelSequence = 0;
};
