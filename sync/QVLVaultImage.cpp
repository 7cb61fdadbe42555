#include "sync/QVLVaultImage.h"

#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLConnection.h"
#include "vault/QVLPassword.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kReadConnection = QStringLiteral("QVLVaultImage_Read");

const char kSelectAccount[]
    = "SELECT Email, Password, VerifyCode, CreateTime, LastModifyTime, CloudDriveInfo FROM tb_user WHERE ID = 1";
const char kSelectRecords[] = "SELECT * FROM tb_password ORDER BY id";
const char kSelectLabels[] = "SELECT id, Name FROM tb_labels ORDER BY id";
const char kSelectFieldNames[] = "SELECT Name FROM tb_fields ORDER BY id";
const char kSelectSequences[] = "SELECT name, seq FROM sqlite_sequence";

// A column name as an SQL identifier.
QString identifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool readAccountRow(QSqlDatabase db, QVLVaultImage::Account* account)
{
    QSqlQuery query(db);
    if (!query.exec(QLatin1String(kSelectAccount)) || !query.next()) {
        return false;
    }
    account->email = query.value(0).toString();
    account->passwordHash = query.value(1).toString();
    account->verifyCode = query.value(2).toString();
    account->createTime = query.value(3).toString();
    account->lastModifyTime = query.value(4).toString();
    account->cloudDriveInfo = SystemUtils::FromBase64Utf8(query.value(5));
    return true;
}

QVLVaultImage::Columns findColumns(const QStringList& names)
{
    const auto at = [&names](const char* name) {
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    QVLVaultImage::Columns c;
    c.id = at("id");
    c.title = at("Title");
    c.deleted = at("Deleted");
    c.star = at("Star");
    c.timeStamp = at("TimeStamp");
    c.icon = at("Icon");
    c.iconBGColor = at("IconBGColor");
    c.externSeting = at("ExternSeting");
    c.labels = at("Labels");
    c.fields = at("Fields");
    return c;
}

} // namespace

int QVLVaultImage::Account::counter() const
{
    return CloudDriveInfo::valueByName(cloudDriveInfo, CloudDriveInfo::kCounter).toInt();
}

QSqlDatabase QVLVaultImage::openFile(const QString& path, const QString& fileKey, const QString& connectionName)
{
    if (!SystemUtils::FileExists(path)) {
        return QSqlDatabase();
    }
    KazSqlDriver::registerDriver();
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, connectionName);
    db.setDatabaseName(path);
    if (!db.open(QVLConnection::kUserName, fileKey) || db.lastError().type() != QSqlError::NoError) {
        closeFile(db);
        return QSqlDatabase();
    }
    return db;
}

void QVLVaultImage::closeFile(QSqlDatabase& db)
{
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty()) {
        QSqlDatabase::removeDatabase(name);
    }
}

bool QVLVaultImage::read(const QString& path, const QString& fileKey)
{
    *this = QVLVaultImage();
    QSqlDatabase db = openFile(path, fileKey, kReadConnection);
    if (!db.isValid()) {
        return false;
    }
    const bool ok = read(db);
    closeFile(db);
    return ok;
}

bool QVLVaultImage::readAccount(const QString& path, const QString& fileKey, Account* account)
{
    QSqlDatabase db = openFile(path, fileKey, kReadConnection);
    if (!db.isValid()) {
        return false;
    }
    const bool ok = readAccountRow(db, account);
    closeFile(db);
    return ok;
}

bool QVLVaultImage::read(QSqlDatabase db)
{
    *this = QVLVaultImage();
    bool ok = readAccountRow(db, &account);
    if (ok) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ok = query.exec(QLatin1String(kSelectRecords));
        if (ok) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                columnNames << record.fieldName(i);
            }
            columns = findColumns(columnNames);
            ok = columns.id >= 0;
            const int count = columnNames.size();
            while (ok && query.next()) {
                Row row(count);
                for (int i = 0; i < count; ++i) {
                    row[i] = query.value(i);
                }
                records.insert(row.at(columns.id).toLongLong(), row);
            }
            ok = ok && !query.lastError().isValid();
        }
    }
    if (ok) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ok = query.exec(QLatin1String(kSelectLabels));
        while (ok && query.next()) {
            labels.insert(query.value(0).toLongLong(), SystemUtils::FromBase64Utf8(query.value(1)));
        }
    }
    if (ok) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ok = query.exec(QLatin1String(kSelectFieldNames));
        while (ok && query.next()) {
            fieldNames << SystemUtils::FromBase64Utf8(query.value(0));
        }
    }
    if (ok) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.exec(QLatin1String(kSelectSequences))) {
            while (query.next()) {
                const QString table = query.value(0).toString();
                if (table == QLatin1String("tb_password")) {
                    recordSequence = query.value(1).toLongLong();
                } else if (table == QLatin1String("tb_labels")) {
                    labelSequence = query.value(1).toLongLong();
                }
            }
        }
    }
    if (!ok) {
        *this = QVLVaultImage();
        return false;
    }
    if (!records.isEmpty()) {
        recordSequence = qMax(recordSequence, records.lastKey());
    }
    if (!labels.isEmpty()) {
        labelSequence = qMax(labelSequence, labels.lastKey());
    }
    return true;
}

QString QVLVaultImage::recordKey() const
{
    return QVLPassword::deriveKey(account.passwordHash);
}

bool QVLVaultImage::writeChanges(QSqlDatabase db, const QVLVaultImage& current, const QVLVaultImage& target)
{
    if (current.columnNames != target.columnNames || current.columns.id < 0) {
        return false;
    }
    const QStringList& names = target.columnNames;
    const int idColumn = target.columns.id;

    QSqlQuery remove(db);
    QSqlQuery insert(db);
    QSqlQuery update(db);
    QStringList quoted;
    QStringList placeholders;
    QStringList assignments;
    for (int i = 0; i < names.size(); ++i) {
        quoted << identifier(names.at(i));
        placeholders << QStringLiteral("?");
        if (i != idColumn) {
            assignments << identifier(names.at(i)) + QStringLiteral(" = ?");
        }
    }
    if (!remove.prepare(QStringLiteral("DELETE FROM tb_password WHERE id = ?"))
        || !insert.prepare(QStringLiteral("INSERT INTO tb_password (%1) VALUES (%2)")
                               .arg(quoted.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))))
        || !update.prepare(
            QStringLiteral("UPDATE tb_password SET %1 WHERE id = ?").arg(assignments.join(QLatin1Char(','))))) {
        return false;
    }
    for (auto it = current.records.begin(); it != current.records.end(); ++it) {
        if (!target.records.contains(it.key())) {
            remove.bindValue(0, it.key());
            if (!remove.exec()) {
                return false;
            }
        }
    }
    for (auto it = target.records.begin(); it != target.records.end(); ++it) {
        const auto now = current.records.constFind(it.key());
        if (now == current.records.constEnd()) {
            for (int i = 0; i < names.size(); ++i) {
                insert.bindValue(i, it.value().at(i));
            }
            if (!insert.exec()) {
                return false;
            }
        } else if (now.value() != it.value()) {
            int p = 0;
            for (int i = 0; i < names.size(); ++i) {
                if (i != idColumn) {
                    update.bindValue(p++, it.value().at(i));
                }
            }
            update.bindValue(p, it.key());
            if (!update.exec()) {
                return false;
            }
        }
    }

    QSqlQuery query(db);
    for (auto it = current.labels.begin(); it != current.labels.end(); ++it) {
        const auto wanted = target.labels.constFind(it.key());
        if (wanted == target.labels.constEnd()) {
            query.prepare(QStringLiteral("DELETE FROM tb_labels WHERE id = ?"));
            query.bindValue(0, it.key());
        } else if (wanted.value() != it.value()) {
            query.prepare(QStringLiteral("UPDATE tb_labels SET Name = ? WHERE id = ?"));
            query.bindValue(0, SystemUtils::ToBase64Utf8(wanted.value()));
            query.bindValue(1, it.key());
        } else {
            continue;
        }
        if (!query.exec()) {
            return false;
        }
    }
    for (auto it = target.labels.begin(); it != target.labels.end(); ++it) {
        if (current.labels.contains(it.key())) {
            continue;
        }
        query.prepare(QStringLiteral("INSERT INTO tb_labels (id, Name) VALUES (?, ?)"));
        query.bindValue(0, it.key());
        query.bindValue(1, SystemUtils::ToBase64Utf8(it.value()));
        if (!query.exec()) {
            return false;
        }
    }

    QSet<QString> known(current.fieldNames.begin(), current.fieldNames.end());
    for (const QString& name : target.fieldNames) {
        if (known.contains(name)) {
            continue;
        }
        known.insert(name);
        query.prepare(QStringLiteral("INSERT INTO tb_fields (Name) VALUES (?)"));
        query.bindValue(0, SystemUtils::ToBase64Utf8(name));
        if (!query.exec()) {
            return false;
        }
    }
    return true;
}
