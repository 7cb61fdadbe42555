#include "vault/QVLConnection.h"

#include "passtools/QVLSecretMemory.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLClock.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLLog.h"
#include "vault/QVLThreadConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

const QString QVLConnection::kDefaultConnectionName = QStringLiteral("QVLConnect");
const QString QVLConnection::kTestConnectionName = QStringLiteral("QVLConnect_Test");
const QString QVLConnection::kUserName = QStringLiteral("QVLUSER");
const QString QVLConnection::kDefaultVaultKey = QStringLiteral("~4!K@R#W$M%Q^Z&Y*B\\T|N<V>X?");
const QString QVLConnection::kDataFileName = QStringLiteral("Data.qvld");

namespace {

const char kCreateUserTable[]
    = "CREATE TABLE IF NOT EXISTS tb_user (id INTEGER PRIMARY KEY AUTOINCREMENT, Email VARCHAR(50) NOT NULL, "
      "Phone VARCHAR(20) NULL, Password VARCHAR(35), VerifyCode VARCHAR(35), ReCoverTime TEXT, CreateTime TEXT, "
      "LastModifyTime TEXT, CloudDriveInfo TEXT, ExternSeting TEXT)";
const char kCreateLabelsTable[] = "CREATE TABLE IF NOT EXISTS tb_labels ([id] INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  "[Name] VARCHAR(50) NOT NULL,[Memo] VARCHAR(100))";
const char kCreateLabelsIndex[] = "CREATE INDEX IDX_LabelName ON tb_labels ([Name])";
const char kCreateFieldsTable[] = "CREATE TABLE IF NOT EXISTS tb_fields ([id] INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  "[Name] VARCHAR(20) NOT NULL,[Memo] VARCHAR(100))";
const char kCreateFieldsIndex[] = "CREATE INDEX IDX_FieldName ON tb_fields ([Name])";
const char kCreatePasswordTable[]
    = "CREATE TABLE IF NOT EXISTS tb_password ([id] INTEGER PRIMARY KEY AUTOINCREMENT,[Title] VARCHAR(100) NOT NULL,"
      "[Deleted] INTEGER DEFAULT (0) ,[Star] INTEGER DEFAULT (0) ,[TimeStamp] INTEGER,[Icon] TEXT,"
      "[IconBGColor] VARCHAR(10),[ExternSeting] TEXT,[Labels] TEXT,[Fields] TEXT)";
const char kCreatePasswordIndex[] = "CREATE INDEX IDX_PSWTitle ON tb_password ([Title])";

const char kUpdateLastModifyTime[] = "UPDATE tb_user SET LastModifyTime = :LastModifyTime";

// Every SQLCipher file is a whole number of pages of at least this size.
constexpr qint64 kSmallestPage = 1024;
// The first bytes of every unencrypted SQLite database file.
const char kPlainHeader[] = "SQLite format 3";
constexpr int kPlainHeaderSize = sizeof(kPlainHeader); // with its zero byte

} // namespace

QVLConnection::QVLConnection(const QString& path, const QString& connectionName)
    : m_connectionName(connectionName.isEmpty() ? kDefaultConnectionName : connectionName)
{
    setPath(path);
}

QVLConnection::~QVLConnection()
{
    close();
}

QString QVLConnection::keyText(const QVLFileKey* key)
{
    return key ? key->sqlKey() : vaultKey();
}

void QVLConnection::setFileKey(std::unique_ptr<QVLFileKey> key)
{
    close();
    m_fileKey = std::move(key);
}

void QVLConnection::dropFileKey()
{
    close();
    m_fileKey.reset();
}

QString QVLConnection::vaultKey()
{
    const QString key = AppSettings::value(SettingsKeys::kVaultKey, kDefaultVaultKey).toString();
    // An empty setting would leave the file in clear; it means the default.
    return key.isEmpty() ? kDefaultVaultKey : key;
}

bool QVLConnection::testDataFile(const QString& path)
{
    return testDataFile(path, nullptr);
}

bool QVLConnection::testDataFile(const QString& path, const QVLFileKey* key)
{
    // Opening creates a database file; a test must not leave one behind.
    if (!SystemUtils::FileExists(path)) {
        return false;
    }
    const QVLThreadConnection connection(path, keyText(key), kTestConnectionName);
    return connection.isOpen() && holdsVault(connection.database());
}

bool QVLConnection::holdsVault(const QSqlDatabase& db)
{
    return db.record(QStringLiteral("tb_user")).count() > 0 && db.lastError().type() == QSqlError::NoError;
}

QVLConnection::FileKind QVLConnection::fileKind(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return FileKind::Missing;
    }
    if (!info.isFile()) {
        return FileKind::Unknown;
    }
    if (testDataFile(path)) {
        return FileKind::Standard;
    }
    return mayBeProtected(path) ? FileKind::Protected : FileKind::Unknown;
}

bool QVLConnection::mayBeProtected(const QString& path)
{
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size <= 0 || size % kSmallestPage != 0) {
        return false;
    }
    // An unencrypted SQLite file shows its header in the clear; an encrypted
    // one starts with random salt.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kPlainHeaderSize) != QByteArray(kPlainHeader, kPlainHeaderSize);
}

void QVLConnection::setPath(const QString& path)
{
    m_path = path.isEmpty() ? SystemUtils::GetDocumentsDataPath() + kDataFileName : path;
}

bool QVLConnection::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

bool QVLConnection::open()
{
    if (isOpen()) {
        return true;
    }
    KazSqlDriver::registerDriver();
    if (!m_db.isValid()) {
        // A registration left by another vault object under the same name is replaced.
        if (QSqlDatabase::contains(m_connectionName)) {
            QSqlDatabase::removeDatabase(m_connectionName);
        }
        m_db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, m_connectionName);
    }
    m_db.setDatabaseName(m_path);
    ++m_openings;
    QString keyString = keyText(m_fileKey.get());
    const bool opened = m_db.open(kUserName, keyString);
    QVLSecretMemory::wipe(keyString);
    return opened && m_db.isOpen() && m_db.lastError().type() == QSqlError::NoError;
}

void QVLConnection::close()
{
    if (isOpen()) {
        m_db.close();
    }
}

void QVLConnection::release()
{
    close();
    m_db = QSqlDatabase();
}

bool QVLConnection::beginTransaction()
{
    return isOpen() && m_db.transaction();
}

bool QVLConnection::commitTransaction()
{
    if (!isOpen()) {
        return false;
    }
    if (m_db.commit()) {
        return true;
    }
    m_db.rollback();
    return false;
}

bool QVLConnection::rollbackTransaction()
{
    return isOpen() && m_db.rollback();
}

quint64 QVLConnection::changeMark()
{
    if (!open()) {
        return 0;
    }
    QSqlQuery query(m_db);
    const qint64 changes
        = query.exec(QStringLiteral("SELECT total_changes()")) && query.next() ? query.value(0).toLongLong() : -1;
    return (m_openings << 40) ^ quint64(changes);
}

bool QVLConnection::updateLastModifyTime(uint time)
{
    if (!isOpen()) {
        return false;
    }
    if (time == 0) {
        time = QVLClock::currentSecsSinceEpoch();
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kUpdateLastModifyTime));
    query.bindValue(QStringLiteral(":LastModifyTime"), QString::number(time));
    return query.exec();
}

bool QVLConnection::createUserTabel()
{
    QVL_LOG_DEBUG("QVLData::createUserTabel", "Create User Table.");
    QVLEventPump::processNow();
    bool created = false;
    if (open()) {
        QSqlQuery query(m_db);
        created = query.exec(QLatin1String(kCreateUserTable));
    }
    QVL_LOG_DEBUG("QVLData::createUserTabel", "Create User Table End.");
    return created;
}

bool QVLConnection::CreateLabelsTable()
{
    QVL_LOG_DEBUG("QVLData::CreateLabelsTable", "Create Labels Table.");
    QVLEventPump::processNow();
    if (!open()) {
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kCreateLabelsTable))) {
        QVL_LOG_DEBUG("QVLData::CreateLabelsTable", "Create Labels Table End.");
        return false;
    }
    QVLEventPump::processNow();
    const bool indexed = query.exec(QLatin1String(kCreateLabelsIndex));
    QVL_LOG_DEBUG("QVLData::CreateLabelsTable", "Create Labels Table End.");
    return indexed;
}

bool QVLConnection::CreateFieldsTable()
{
    QVL_LOG_DEBUG("QVLData::CreateFieldsTable", "Create Fields Table.");
    QVLEventPump::processNow();
    if (!open()) {
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kCreateFieldsTable))) {
        QVL_LOG_DEBUG("QVLData::CreateFieldsTable", "Create Fields Table create fail.");
        QVL_LOG_DEBUG("QVLData::CreateFieldsTable", query.lastError().text().toLocal8Bit().constData());
        return false;
    }
    QVL_LOG_DEBUG("QVLData::CreateFieldsTable", "Init Fields Table created.");
    QVLEventPump::processNow();
    const bool indexed = query.exec(QLatin1String(kCreateFieldsIndex));
    QVL_LOG_DEBUG(
        "QVLData::CreateFieldsTable",
        QByteArray("Init Fields Table create index - ").append(indexed ? "OK" : "Fail").append('.').constData());
    QVL_LOG_DEBUG("QVLData::CreateFieldsTable", "Create Fields End.");
    return indexed;
}

bool QVLConnection::CreatePasswordTable()
{
    QVL_LOG_DEBUG("QVLData::CreatePasswordTable", "Create Password Table.");
    QVLEventPump::processNow();
    bool result = false;
    if (open()) {
        QSqlQuery query(m_db);
        if (query.exec(QLatin1String(kCreatePasswordTable))) {
            QVL_LOG_DEBUG("QVLData::CreatePasswordTable", "Init Password Table created.");
            QVLEventPump::processNow();
            result = query.exec(QLatin1String(kCreatePasswordIndex));
            QVL_LOG_DEBUG("QVLData::CreatePasswordTable", "Init Password Table index created.");
        }
    }
    QVL_LOG_DEBUG("QVLData::CreatePasswordTable", "Create Password Table End.");
    return result;
}
