#include "vault/QVLData.h"

#include "gui/AutoCursor.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/KAZLog.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "vault/KAZAES.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLClock.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLJson.h"
#include "vault/QVLPassword.h"
#include "vault/QVLTransaction.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

const QString QVLData::kConnectionName = QStringLiteral("QVLConnect");
const QString QVLData::kTestConnectionName = QStringLiteral("QVLConnect_Test");
const QString QVLData::kUserName = QStringLiteral("QVLUSER");
const QString QVLData::kDefaultVaultKey = QStringLiteral("~4!K@R#W$M%Q^Z&Y*B\\T|N<V>X?");
const QString QVLData::kDataFileName = QStringLiteral("Data.qvld");
const QString QVLData::kLoginPage = QStringLiteral("login.html#face=login");
const QString QVLData::kNewDataPage = QStringLiteral("login.html#face=newdata");

namespace {

// ---- Statements. Values always travel as bound parameters. ----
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

const char kCountUsers[] = "SELECT COUNT(*) FROM tb_user";
const char kInsertUser[]
    = "INSERT INTO tb_user (Email, Phone, Password, VerifyCode, CreateTime, LastModifyTime, CloudDriveInfo) "
      "VALUES (:Email, :Phone, :Password, :VerifyCode, :CreateTime, :LastModifyTime, :CloudDriveInfo)";
const char kUpdateLastModifyTime[] = "UPDATE tb_user SET LastModifyTime = :LastModifyTime";
const char kUpdateCloudDriveInfo[] = "UPDATE tb_user  SET CloudDriveInfo = :CloudDriveInfo WHERE ID=1";
const char kUpdateExternSeting[] = "UPDATE tb_user  SET ExternSeting = :ExternSeting WHERE ID=1";
const char kSelectPasswordAndCreateTime[] = "SELECT Password, CreateTime FROM tb_user WHERE ID = 1";
const char kUpdatePasswordHash[]
    = "UPDATE tb_user SET ReCoverTime = 0 , Password = :Password, VerifyCode = :VerifyCode WHERE ID = 1";
const char kUpdateRecoverTime[] = "UPDATE tb_user SET ReCoverTime = :ReCoverTime WHERE ID = 1";
const char kSelectRecoverValues[] = "SELECT Email, CreateTime, ReCoverTime FROM tb_user WHERE ID=1";

const char kInsertLabel[] = "INSERT INTO tb_labels (Name) VALUES (:Name)";
const char kFindLabel[] = "SELECT ID, COUNT(*) AS count FROM tb_labels WHERE name = :name";
const char kInsertNewLabel[] = "INSERT INTO tb_labels ( Name ) VALUES(:name)";
const char kSelectLastLabel[] = "SELECT * FROM tb_labels WHERE id = (Select Max(id) From tb_labels)";
const char kRenameLabel[] = "UPDATE tb_labels SET Name = :name  WHERE ID = :id";
const char kDeleteLabel[] = "DELETE FROM tb_labels WHERE ID = :id";
const char kSelectLabels[] = "SELECT id, Name FROM tb_labels ORDER BY id";
const char kInsertField[] = "INSERT INTO tb_fields ( Name ) VALUES(?)";
const char kSelectFields[] = "SELECT id, Name FROM tb_fields ORDER BY id";

const char kSelectPasswords[] = "SELECT * FROM tb_password ORDER BY id";
const char kInsertPassword[]
    = "INSERT INTO tb_password (Title, TimeStamp, Icon, IconBGColor, ExternSeting, Labels, Fields)  VALUES (:Title, "
      ":TimeStamp, :Icon, :IconBGColor, :ExternSeting, :Labels, :Fields)";
const char kSelectLastPassword[] = "SELECT * FROM tb_password WHERE id = (Select Max(id) From tb_password)";
const char kUpdatePassword[]
    = "UPDATE tb_password  SET Title = :Title, Deleted = :Deleted, Star = :Star,  TimeStamp = :TimeStamp, Icon = "
      ":Icon, "
      " IconBGColor = :IconBGColor, ExternSeting = :ExternSeting,  Labels = :Labels, Fields = :Fields  WHERE ID = :Id";
// The same without the fields: an update that carries no fields object keeps the stored ones.
const char kUpdatePasswordKeepFields[]
    = "UPDATE tb_password  SET Title = :Title, Deleted = :Deleted, Star = :Star,  TimeStamp = :TimeStamp, Icon = "
      ":Icon, "
      " IconBGColor = :IconBGColor, ExternSeting = :ExternSeting,  Labels = :Labels  WHERE ID = :Id";
const char kDeletePassword[] = "DELETE FROM tb_password WHERE ID = :id";
const char kEmptyTrash[] = "DELETE FROM tb_password WHERE Deleted = 1";
const char kSelectAllFields[] = "SELECT id, Fields FROM tb_password ORDER BY id";
const char kUpdateFields[] = "UPDATE tb_password SET Fields = :Fields  WHERE ID = :id";

// The columns of the account row that selectUserValue may read.
const char* const kUserColumns[] = { "id",          "Email",      "Phone",          "Password",       "VerifyCode",
                                     "ReCoverTime", "CreateTime", "LastModifyTime", "CloudDriveInfo", "ExternSeting" };

const QString kCloudDriveTemplateStart = QStringLiteral("{\"Counter\":\"");
const QString kLastVerifyCodeKey = QStringLiteral("LastVerifyCode");

// The fixed text that the verify code encrypts.
const QString kVerifyText = QString::fromUtf8("甲乙丙丁戊己，庚辛壬癸子丑寅卯辰巳午");

// Text columns never receive NULL from the vault: an empty text stays an empty text.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString cloudDriveText(const QString& counter, const QString& systemName, const QString& driveName)
{
    return kCloudDriveTemplateStart + QVLJson::escaped(counter) + QStringLiteral("\",\"SystemLocalName\":\"")
        + QVLJson::escaped(systemName) + QStringLiteral("\",\"CloudDriveName\":\"") + QVLJson::escaped(driveName)
        + QStringLiteral("\"}");
}

// Local part and domain of an e-mail address (the domain is empty without "@").
void splitEmail(const QString& email, QString* local, QString* domain)
{
    const QStringList parts = email.split(QLatin1Char('@'));
    *local = parts.value(0);
    *domain = parts.value(1);
}

// Sets a flag for the length of a scope and restores its value after.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

int flagValue(const QJsonValue& value)
{
    if (value.isBool()) {
        return value.toBool() ? 1 : 0;
    }
    return QVLJson::toText(value).toInt();
}

QByteArray logText(const QString& text)
{
    return text.toLocal8Bit();
}

} // namespace

// ============================================================================
// Location and connection
// ============================================================================

QVLData& QVLData::instance()
{
    static QVLData data;
    return data;
}

QVLData::QVLData(const QString& path, const QString& connectionName)
    : m_connectionName(connectionName.isEmpty() ? kConnectionName : connectionName)
{
    setDataFilePath(path);
}

QVLData::~QVLData()
{
    closeDatabase();
}

QString QVLData::vaultKey()
{
    const QString key = AppSettings::value(SettingsKeys::kVaultKey, kDefaultVaultKey).toString();
    // An empty setting would leave the file in clear; it means the default.
    return key.isEmpty() ? kDefaultVaultKey : key;
}

void QVLData::setDataFilePath(const QString& path)
{
    m_path = path.isEmpty() ? SystemUtils::GetDocumentsDataPath() + kDataFileName : path;
}

bool QVLData::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

bool QVLData::openDatabase()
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
    return m_db.open(kUserName, vaultKey()) && m_db.isOpen() && m_db.lastError().type() == QSqlError::NoError;
}

void QVLData::closeDatabase()
{
    if (isOpen()) {
        m_db.close();
    }
}

bool QVLData::beginTransaction()
{
    return isOpen() && m_db.transaction();
}

bool QVLData::commitTransaction()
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

bool QVLData::rollbackTransaction()
{
    return isOpen() && m_db.rollback();
}

QString QVLData::selectUserValue(const QString& column)
{
    const char* known = nullptr;
    for (const char* c : kUserColumns) {
        if (column == QLatin1String(c)) {
            known = c;
            break;
        }
    }
    if (!known || !openDatabase()) {
        return QString();
    }
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT %1 FROM tb_user WHERE ID = 1").arg(QLatin1String(known))) && query.next()) {
        return query.value(0).toString();
    }
    return QString();
}

QString QVLData::getEmail()
{
    return selectUserValue(QStringLiteral("Email"));
}

QString QVLData::getVerifyCode()
{
    return selectUserValue(QStringLiteral("VerifyCode"));
}

QString QVLData::getLastModifyTime()
{
    return selectUserValue(QStringLiteral("LastModifyTime"));
}

QString QVLData::getCreateTime()
{
    return selectUserValue(QStringLiteral("CreateTime"));
}

QString QVLData::getCloudDriveInfo()
{
    return SystemUtils::FromBase64Utf8(selectUserValue(QStringLiteral("CloudDriveInfo")));
}

QString QVLData::getExternSeting()
{
    return SystemUtils::FromBase64Utf8(selectUserValue(QStringLiteral("ExternSeting")));
}

bool QVLData::testDataFile(const QString& path)
{
    // Opening creates a database file; a test must not leave one behind.
    if (!SystemUtils::FileExists(path)) {
        return false;
    }
    KazSqlDriver::registerDriver();
    bool passed = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, kTestConnectionName);
        db.setDatabaseName(path);
        const bool opened = db.open(kUserName, vaultKey());
        passed
            = opened && db.record(QStringLiteral("tb_user")).count() > 0 && db.lastError().type() == QSqlError::NoError;
        db.close();
    }
    QSqlDatabase::removeDatabase(kTestConnectionName);
    return passed;
}

bool QVLData::updateLastModifyTime(uint time)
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

// ============================================================================
// Start-up
// ============================================================================

std::function<bool(const QString&)>& QVLData::loginDialogRunner()
{
    static std::function<bool(const QString&)> runner;
    return runner;
}

void QVLData::setLoginDialogRunner(std::function<bool(const QString& pageUrl)> runner)
{
    loginDialogRunner() = std::move(runner);
}

QString QVLData::startPageUrl() const
{
    const bool usable = SystemUtils::FileExists(m_path) && testDataFile(m_path);
    return SystemUtils::GetQrcUrl(usable ? kLoginPage : kNewDataPage);
}

bool QVLData::initQVLData()
{
    KAZ_LOG_DEBUG("Init QVL Data.");
    const QString page = startPageUrl();
    const auto& runner = loginDialogRunner();
    return runner ? runner(page) : false;
}

// ============================================================================
// Creation
// ============================================================================

bool QVLData::createUserTabel()
{
    KAZ_LOG_DEBUG("Create User Table.");
    QVLEventPump::processNow();
    bool created = false;
    if (openDatabase()) {
        QSqlQuery query(m_db);
        created = query.exec(QLatin1String(kCreateUserTable));
    }
    KAZ_LOG_DEBUG("Create User Table End.");
    return created;
}

bool QVLData::CreateLabelsTable()
{
    KAZ_LOG_DEBUG("Create Labels Table.");
    QVLEventPump::processNow();
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kCreateLabelsTable))) {
        KAZ_LOG_DEBUG("Create Labels Table End.");
        return false;
    }
    QVLEventPump::processNow();
    const bool indexed = query.exec(QLatin1String(kCreateLabelsIndex));
    KAZ_LOG_DEBUG("Create Labels Table End.");
    return indexed;
}

bool QVLData::CreateFieldsTable()
{
    KAZ_LOG_DEBUG("Create Fields Table.");
    QVLEventPump::processNow();
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kCreateFieldsTable))) {
        KAZ_LOG_DEBUG("Create Fields Table create fail.");
        KAZ_LOG_DEBUG(logText(query.lastError().text()).constData());
        return false;
    }
    KAZ_LOG_DEBUG("Init Fields Table created.");
    QVLEventPump::processNow();
    const bool indexed = query.exec(QLatin1String(kCreateFieldsIndex));
    KAZ_LOG_DEBUG(
        QByteArray("Init Fields Table create index - ").append(indexed ? "OK" : "Fail").append('.').constData());
    KAZ_LOG_DEBUG("Create Fields End.");
    return indexed;
}

bool QVLData::CreatePasswordTable()
{
    KAZ_LOG_DEBUG("Create Password Table.");
    QVLEventPump::processNow();
    bool result = false;
    if (openDatabase()) {
        QSqlQuery query(m_db);
        if (query.exec(QLatin1String(kCreatePasswordTable))) {
            KAZ_LOG_DEBUG("Init Password Table created.");
            QVLEventPump::processNow();
            result = query.exec(QLatin1String(kCreatePasswordIndex));
            KAZ_LOG_DEBUG("Init Password Table index created.");
        }
    }
    KAZ_LOG_DEBUG("Create Password Table End.");
    return result;
}

bool QVLData::createNewQVLData(const QString& email, const QString& phone, const QString& password)
{
    if (!createUserTabel()) {
        return false;
    }
    QVLEventPump::processNow();
    if (!openDatabase()) {
        return false;
    }
    // A vault holds one account; creating over an existing one would leave
    // its records under a key that no stored hash gives.
    {
        QSqlQuery count(m_db);
        if (!count.exec(QLatin1String(kCountUsers)) || !count.next() || count.value(0).toLongLong() != 0) {
            return false;
        }
    }
    KAZ_LOG_DEBUG("Init User Table.");

    QString systemName = SystemUtils::GetCommandLineValue(QStringLiteral("/lcn"));
    if (systemName.isEmpty()) {
        systemName = SystemUtils::GetLocaleName(0);
    }
    const QString cloudInfo = cloudDriveText(QStringLiteral("0"), systemName, QStringLiteral("AliYuncs"));
    const qint64 now = QVLClock::currentSecsSinceEpoch();
    const QString hash = makePasswordHash(password, now);
    const QString verifyCode = makeVerifyCode(email, password);

    QSqlQuery insert(m_db);
    insert.prepare(QLatin1String(kInsertUser));
    insert.bindValue(QStringLiteral(":Email"), textValue(email.toLower()));
    insert.bindValue(QStringLiteral(":Phone"), textValue(phone));
    insert.bindValue(QStringLiteral(":Password"), hash);
    insert.bindValue(QStringLiteral(":VerifyCode"), verifyCode);
    insert.bindValue(QStringLiteral(":CreateTime"), now);
    insert.bindValue(QStringLiteral(":LastModifyTime"), now);
    insert.bindValue(QStringLiteral(":CloudDriveInfo"), SystemUtils::ToBase64Utf8(cloudInfo));

    QVLPassword::instance().setKey(hash);
    KAZ_LOG_DEBUG("Init User Table End.");
    QVLEventPump::processNow();
    if (!insert.exec()) {
        KAZ_LOG_DEBUG(logText(insert.lastError().text()).constData());
        return false;
    }
    return initLabelsTable() && initFieldsTable() && initPasswordTable();
}

bool QVLData::initLabelsTable()
{
    KAZ_LOG_DEBUG("Init Labels Table.");
    if (!CreateLabelsTable()) {
        return false;
    }
    const QStringList names = KAZLng::instance()
                                  .translate(QStringLiteral("SampleLabelType"), QString())
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVLTransaction transaction(m_db);
    bool ok = transaction.isActive();
    QSqlQuery query(m_db);
    ok = ok && query.prepare(QLatin1String(kInsertLabel));
    for (const QString& name : names) {
        if (!ok) {
            break;
        }
        query.bindValue(QStringLiteral(":Name"), SystemUtils::ToBase64Utf8(name));
        ok = query.exec();
        QVLEventPump::processNow();
    }
    query.finish();
    if (ok && transaction.commit()) {
        KAZ_LOG_DEBUG("Init Labels Table commit.");
        return true;
    }
    transaction.rollback();
    KAZ_LOG_DEBUG("Init Labels Table rollback.");
    return false;
}

bool QVLData::initFieldsTable()
{
    KAZ_LOG_DEBUG("Init Fields Table.");
    QVLEventPump::processNow();
    return CreateFieldsTable();
}

QString QVLData::samplesFilePath()
{
    const QString lngFile = KAZLng::instance().getLngFilePath();
    return lngFile.left(lngFile.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("samples.data");
}

bool QVLData::initPasswordTable()
{
    if (!CreatePasswordTable()) {
        KAZ_LOG_DEBUG("Init Password Table fail.");
        return false;
    }
    QVLEventPump::processNow();
    if (!openDatabase()) {
        return false;
    }
    QVLTransaction transaction(m_db);
    const QString samples = samplesFilePath();
    KAZ_LOG_DEBUG(logText(QStringLiteral("Init Password Table by samples :") + samples).constData());

    bool ok = false;
    QFile file(samples);
    if (transaction.isActive() && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        QSqlQuery query(m_db);
        ok = InsertDataToDatabase(query, text) != -1;
        query.finish();
        if (ok) {
            ok = updateLastModifyTime();
        }
    }
    if (ok && transaction.commit()) {
        KAZ_LOG_DEBUG("Init Password Table commit.");
        return true;
    }
    transaction.rollback();
    KAZ_LOG_DEBUG("Init Password Table rollback.");
    return false;
}

bool QVLData::setCloudDriveInfoValue(const QString& name, const QString& value)
{
    if (!openDatabase()) {
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(getCloudDriveInfo().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return false;
    }
    const QJsonObject info = doc.object();
    QString counter = QVLJson::toText(info.value(QStringLiteral("Counter")));
    QString driveName = QVLJson::toText(info.value(QStringLiteral("CloudDriveName")));
    const QString systemName = QVLJson::toText(info.value(QStringLiteral("SystemLocalName")));
    const QString key = name.toLower();
    if (key == QLatin1String("counter")) {
        counter = value;
    } else if (key == QLatin1String("clouddrivename")) {
        driveName = value;
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kUpdateCloudDriveInfo));
    query.bindValue(QStringLiteral(":CloudDriveInfo"),
                    SystemUtils::ToBase64Utf8(cloudDriveText(counter, systemName, driveName)));
    const bool ok = query.exec();
    updateLastModifyTime();
    return ok;
}

// ============================================================================
// Master password, verify code, recovery
// ============================================================================

QString QVLData::makePasswordHash(const QString& password, qint64 time)
{
    if (!openDatabase()) {
        return QString();
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kSelectPasswordAndCreateTime))) {
        return QString();
    }
    QString createTime = QString::number(time);
    if (query.next() && time == 0) {
        createTime = query.value(1).toString();
    }
    return SystemUtils::Md5Hex(SystemUtils::Md5Hex(password) + createTime);
}

bool QVLData::checkPassword(const QString& email, const QString& password)
{
    const QString storedEmail = getEmail();
    const QString storedHash = selectUserValue(QStringLiteral("Password"));
    // An unreadable vault gives empty texts on both sides; that is never a match.
    if (storedHash.isEmpty() || storedEmail.isEmpty()) {
        return false;
    }
    if (storedEmail.toLower() != email.toLower()) {
        return false;
    }
    const QString hash = makePasswordHash(password, 0);
    if (hash.isEmpty() || hash != storedHash) {
        return false;
    }
    QVLPassword::instance().setKey(storedHash);
    return true;
}

QString QVLData::makeVerifyCode(const QString& email, const QString& password)
{
    const QString plain = SystemUtils::ToBase64Utf8(kVerifyText);
    const QString cipher = QVLPassword::encrypt(plain, password);
    return SystemUtils::Md5Hex(SystemUtils::Md5Hex(email.toLower()) + SystemUtils::Md5Hex(cipher));
}

QString QVLData::recordKeyOrStored()
{
    const QString key = QVLPassword::instance().key();
    return key.isEmpty() ? QVLPassword::deriveKey(selectUserValue(QStringLiteral("Password"))) : key;
}

bool QVLData::reencryptRecords(const QString& oldKey, const QString& newKey)
{
    struct Row
    {
        qint64 id;
        QString fields;
    };
    QVector<Row> rows;
    {
        QSqlQuery select(m_db);
        select.setForwardOnly(true);
        if (!select.exec(QLatin1String(kSelectAllFields))) {
            return false;
        }
        while (select.next()) {
            rows.append({ select.value(0).toLongLong(), select.value(1).toString() });
        }
        if (select.lastError().isValid()) {
            return false;
        }
    }
    // One cipher per key serves every record (the same result as one per string).
    const KAZLIB::KAZAES oldCipher(oldKey.toLocal8Bit());
    const KAZLIB::KAZAES newCipher(newKey.toLocal8Bit());
    QSqlQuery update(m_db);
    if (!update.prepare(QLatin1String(kUpdateFields))) {
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (i == m_reencryptFailureAt) {
            return false;
        }
        const Row& row = rows.at(i);
        if (row.fields.isEmpty()) {
            continue; // nothing stored, nothing to re-encrypt
        }
        QString plain = row.fields;
        if (!oldKey.isEmpty()) {
            const QByteArray bytes = oldCipher.decryptBytes(QByteArray::fromBase64(row.fields.toLocal8Bit()));
            if (bytes.isEmpty()) {
                continue; // not a cipher text of ours: kept as it is
            }
            const int zero = bytes.indexOf('\0');
            plain = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
        }
        const QString cipher = newKey.isEmpty() ? plain : newCipher.encryptString(plain);
        update.bindValue(QStringLiteral(":Fields"), cipher);
        update.bindValue(QStringLiteral(":id"), row.id);
        if (!update.exec()) {
            return false;
        }
        QVLEventPump::tick();
    }
    return true;
}

bool QVLData::resetAllFieldsByNewPassword(const QString& newHash)
{
    const FlagScope rekeying(m_rekeying);
    AutoCursor cursor;
    const QString newKey = QVLPassword::deriveKey(newHash);
    if (newKey.isEmpty() || !openDatabase()) {
        return false;
    }
    const QString oldKey = recordKeyOrStored();
    QVLTransaction transaction(m_db);
    if (!transaction.isActive()) {
        return false;
    }
    KAZ_LOG_DEBUG("resetAllFieldsByNewPassword Begin.");
    if (reencryptRecords(oldKey, newKey) && transaction.commit()) {
        KAZ_LOG_DEBUG("resetAllFieldsByNewPassword commited.");
        // Inside a caller's transaction the caller switches the key once it has committed.
        if (transaction.ownsTransaction()) {
            QVLPassword::instance().setKey(newHash);
        }
        return true;
    }
    transaction.rollback();
    KAZ_LOG_DEBUG("resetAllFieldsByNewPassword rollbacked.");
    return false;
}

bool QVLData::resetPassword(const QString& newPassword)
{
    const FlagScope rekeying(m_rekeying);
    if (!openDatabase()) {
        return false;
    }
    const QString email = getEmail();
    const QString verifyCode = makeVerifyCode(email, newPassword);
    const QString hash = makePasswordHash(newPassword, 0);
    const QString replacedVerifyCode = getVerifyCode();
    if (hash.isEmpty()) {
        return false;
    }

    // Records, hash, verify code and recovery time change together.
    QVLTransaction transaction(m_db);
    if (!transaction.isActive() || !transaction.ownsTransaction()) {
        return false;
    }
    setExternSetingValue(kLastVerifyCodeKey, replacedVerifyCode);
    bool ok = resetAllFieldsByNewPassword(hash);
    if (ok) {
        QSqlQuery query(m_db);
        query.prepare(QLatin1String(kUpdatePasswordHash));
        query.bindValue(QStringLiteral(":Password"), hash);
        query.bindValue(QStringLiteral(":VerifyCode"), verifyCode);
        ok = query.exec() && !query.lastError().isValid();
    }
    ok = ok && updateLastModifyTime();
    if (ok && transaction.commit()) {
        QVLPassword::instance().setKey(hash);
        return true;
    }
    transaction.rollback();
    return false;
}

bool QVLData::reloadPasswordKey()
{
    QVLPassword::instance().setKey(selectUserValue(QStringLiteral("Password")));
    return true;
}

bool QVLData::setExternSetingValue(const QString& name, const QString& value)
{
    if (!openDatabase()) {
        return false;
    }
    const QString text = getExternSeting();
    QJsonObject settings;
    // A vault that never had extension settings starts from an empty object.
    if (!text.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            return false;
        }
        settings = doc.object();
    }
    QString lastVerifyCode = QVLJson::toText(settings.value(kLastVerifyCodeKey));
    if (name.toLower() == QLatin1String("lastverifycode")) {
        lastVerifyCode = value;
    }
    const QString json
        = QStringLiteral("{\"LastVerifyCode\":\"") + QVLJson::escaped(lastVerifyCode) + QStringLiteral("\"}");
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kUpdateExternSeting));
    query.bindValue(QStringLiteral(":ExternSeting"), SystemUtils::ToBase64Utf8(json));
    const bool ok = query.exec();
    updateLastModifyTime();
    return ok;
}

QString QVLData::getExternSetingValue(const QString& name)
{
    const QJsonDocument doc = QJsonDocument::fromJson(getExternSeting().toUtf8());
    return doc.isObject() ? QVLJson::toText(doc.object().value(name)) : QString();
}

QString QVLData::getLastVerifyCode()
{
    return getExternSetingValue(kLastVerifyCodeKey);
}

QString QVLData::makeValidateNum()
{
    if (!openDatabase()) {
        return QString();
    }
    QSqlQuery query(m_db);
    if (!query.exec(QLatin1String(kSelectRecoverValues)) || !query.next()) {
        return QString();
    }
    QString local;
    QString domain;
    splitEmail(query.value(0).toString().toLower(), &local, &domain);
    const QString x = SystemUtils::Md5Hex(query.value(1).toString() + local + query.value(2).toString() + domain);
    const QString y = SystemUtils::Md5Hex(local + x + domain);
    QString digits;
    for (const QChar c : y) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    QString number;
    for (const QChar c : SystemUtils::Md5Hex(digits)) {
        if (c.isDigit()) {
            number.append(c);
        }
    }
    return number;
}

bool QVLData::checkValidateNum(const QString& number)
{
    const QString expected = makeValidateNum();
    return !expected.isEmpty() && expected == number;
}

QString QVLData::getRecoverData(const QString& email)
{
    QVLEventPump::processNow();
    QString address = email;
    QString m;
    if (openDatabase()) {
        address = email.toLower();
        const QString requestTime = QString::number(QVLClock::currentMSecsSinceEpoch());
        QString local;
        QString domain;
        splitEmail(address, &local, &domain);
        m = SystemUtils::Md5Hex(getCreateTime() + local + requestTime + domain);
        QSqlQuery query(m_db);
        query.prepare(QLatin1String(kUpdateRecoverTime));
        query.bindValue(QStringLiteral(":ReCoverTime"), requestTime);
        query.exec();
        updateLastModifyTime();
    }
    const QString mail = KAZLng::instance().translate(QStringLiteral("RecoverMailContent"), QString());
    QString result = QStringLiteral("E=") + SystemUtils::Base64EncodeText(address) + QStringLiteral("&M=") + m
        + QStringLiteral("&L=") + SystemUtils::ToBase64Utf8(mail);
    result.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return result;
}

QString QVLData::getRecoverUrl()
{
    QVLEventPump::processNow();
    return AppSettings::webServerPage(AppConstants::kRecoverPage);
}

// ============================================================================
// Records, labels, field names
// ============================================================================

QString QVLData::getAllPasswordData()
{
    QString out(QStringLiteral("["));
    if (!openDatabase()) {
        return out + QLatin1Char(']');
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QLatin1String(kSelectPasswords))) {
        return out + QLatin1Char(']');
    }
    const QSqlRecord rec = query.record();
    const int idCol = rec.indexOf(QStringLiteral("id"));
    const int titleCol = rec.indexOf(QStringLiteral("Title"));
    const int deletedCol = rec.indexOf(QStringLiteral("Deleted"));
    const int starCol = rec.indexOf(QStringLiteral("Star"));
    const int labelsCol = rec.indexOf(QStringLiteral("Labels"));
    const int colorCol = rec.indexOf(QStringLiteral("IconBGColor"));
    const int iconCol = rec.indexOf(QStringLiteral("Icon"));
    const int timeCol = rec.indexOf(QStringLiteral("TimeStamp"));
    const int externCol = rec.indexOf(QStringLiteral("ExternSeting"));
    const int fieldsCol = rec.indexOf(QStringLiteral("Fields"));

    const QString key = QVLPassword::instance().key();
    const KAZLIB::KAZAES cipher(key.toLocal8Bit());
    const auto appendPair = [&out](const char* name, const QString& value) {
        out.append(QLatin1String(name));
        QVLJson::appendEscaped(out, value);
    };
    bool first = true;
    while (query.next()) {
        if (!first) {
            out.append(QLatin1String(",\r\n"));
        }
        first = false;
        appendPair("{\"ID\":\"", query.value(idCol).toString());
        appendPair("\",\"Title\":\"", SystemUtils::FromBase64Utf8(query.value(titleCol)));
        appendPair("\",\"Deleted\":\"", query.value(deletedCol).toString());
        appendPair("\",\"Star\":\"", query.value(starCol).toString());
        appendPair("\",\"Labels\":\"", query.value(labelsCol).toString());
        appendPair("\",\"IconBGColor\":\"", query.value(colorCol).toString());
        appendPair("\",\"Icon\":\"", query.value(iconCol).toString());
        appendPair("\",\"TimeStamp\":\"", query.value(timeCol).toString());
        appendPair("\",\"ExternSeting\":\"", SystemUtils::FromBase64Utf8(query.value(externCol)));
        out.append(QLatin1String("\",\"Fields\":"));

        const QString stored = query.value(fieldsCol).toString();
        const QString plain = key.isEmpty() ? stored : cipher.decryptString(stored);
        if (stored.isEmpty()) {
            out.append(QLatin1String("{}"));
        } else if (QVLJson::isObjectText(plain)) {
            out.append(plain);
        } else {
            // Not readable with the key in use: the stored text, as a JSON string.
            out.append(QLatin1Char('"'));
            QVLJson::appendEscaped(out, stored);
            out.append(QLatin1Char('"'));
        }
        out.append(QLatin1Char('}'));
    }
    out.append(QLatin1Char(']'));
    return out;
}

QString QVLData::listOfNames(const char* selectSql)
{
    QString out(QStringLiteral("["));
    if (openDatabase()) {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (query.exec(QLatin1String(selectSql))) {
            bool first = true;
            while (query.next()) {
                if (!first) {
                    out.append(QLatin1String(",\r\n"));
                }
                first = false;
                out.append(QLatin1String("{\""));
                QVLJson::appendEscaped(out, query.value(0).toString());
                out.append(QLatin1String("\":\""));
                QVLJson::appendEscaped(out, SystemUtils::FromBase64Utf8(query.value(1)));
                out.append(QLatin1String("\"}"));
            }
        }
    }
    out.append(QLatin1Char(']'));
    return out;
}

QString QVLData::getAllLabelsData()
{
    return listOfNames(kSelectLabels);
}

QString QVLData::getAllFields()
{
    return listOfNames(kSelectFields);
}

int QVLData::InsertDataToDatabase(QSqlQuery& query, const QString& dataJson)
{
    if (m_rekeying) {
        return -1;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(dataJson.toUtf8(), &error);
    const bool parsed = error.error == QJsonParseError::NoError && doc.isArray();
    KAZ_LOG_DEBUG(parsed ? "InsertDataToDatabase:Parser=OK" : "InsertDataToDatabase:Parser=Fail");
    if (!parsed) {
        return -1;
    }
    const QJsonArray records = doc.array();
    if (records.isEmpty() || !query.prepare(QLatin1String(kInsertPassword))) {
        return -1;
    }
    const QVLPassword& password = QVLPassword::instance();
    int result = -1;
    for (int i = 0; i < records.size(); ++i) {
        const bool last = i == records.size() - 1;
        if (!records.at(i).isObject()) {
            continue; // not a record
        }
        const QJsonObject record = records.at(i).toObject();
        const QJsonObject fields = record.value(QStringLiteral("Fields")).toObject();
        const QString fieldsText = fields.isEmpty()
            ? QString(QLatin1String(""))
            : password.encrypt(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        const QString timeStamp = QVLJson::toText(record.value(QStringLiteral("TimeStamp")));

        query.bindValue(QStringLiteral(":Title"),
                        textValue(SystemUtils::ToBase64Utf8(QVLJson::toText(record.value(QStringLiteral("Title"))))));
        query.bindValue(QStringLiteral(":TimeStamp"),
                        timeStamp.isEmpty() ? QVariant(QVLClock::currentMSecsSinceEpoch()) : QVariant(timeStamp));
        query.bindValue(QStringLiteral(":Icon"), textValue(QVLJson::toText(record.value(QStringLiteral("Icon")))));
        query.bindValue(QStringLiteral(":IconBGColor"),
                        textValue(QVLJson::toText(record.value(QStringLiteral("IconBGColor")))));
        query.bindValue(
            QStringLiteral(":ExternSeting"),
            textValue(SystemUtils::ToBase64Utf8(QVLJson::toText(record.value(QStringLiteral("ExternSeting"))))));
        query.bindValue(QStringLiteral(":Labels"), textValue(QVLJson::toText(record.value(QStringLiteral("Labels")))));
        query.bindValue(QStringLiteral(":Fields"), fieldsText);

        if (query.exec()) {
            KAZ_LOG_DEBUG("InsertDataToDatabase:query->exec() == true");
            if (last && query.exec(QLatin1String(kSelectLastPassword)) && query.next()) {
                KAZ_LOG_DEBUG("InsertDataToDatabase:LastSampleData");
                result = query.value(query.record().indexOf(QStringLiteral("id"))).toInt();
            }
        } else {
            KAZ_LOG_DEBUG(logText(query.lastError().text()).constData());
        }
        QVLEventPump::tick();
    }
    query.finish();
    return result;
}

int QVLData::addPasswordData(const QString& dataJson)
{
    if (!openDatabase() || recordWritesLocked()) {
        return -1;
    }
    // One transaction for the whole list (joined when the caller runs one).
    QVLTransaction transaction(m_db);
    int result = -1;
    {
        QSqlQuery query(m_db);
        result = InsertDataToDatabase(query, dataJson);
    }
    updateLastModifyTime();
    if (transaction.isActive() && !transaction.commit()) {
        return -1;
    }
    return result;
}

bool QVLData::updatePasswordData(const QString& dataJson)
{
    AutoCursor cursor;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(dataJson.toUtf8(), &error);
    QVLEventPump::processNow();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug() << "updatePasswordData:"
                 << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return false;
    }
    if (m_rekeying || !openDatabase() || recordWritesLocked()) {
        return false;
    }
    const QJsonObject record = doc.object();
    const auto text = [&record](const char* key) { return QVLJson::toText(record.value(QLatin1String(key))); };
    const QJsonValue fieldsValue = record.value(QStringLiteral("Fields"));
    const bool hasFields = fieldsValue.isObject();
    QString timeStamp = text("TimeStamp");

    QSqlQuery query(m_db);
    query.prepare(QLatin1String(hasFields ? kUpdatePassword : kUpdatePasswordKeepFields));
    query.bindValue(QStringLiteral(":Title"), textValue(SystemUtils::ToBase64Utf8(text("Title"))));
    query.bindValue(QStringLiteral(":Deleted"), flagValue(record.value(QStringLiteral("Deleted"))));
    query.bindValue(QStringLiteral(":Star"), flagValue(record.value(QStringLiteral("Star"))));
    query.bindValue(QStringLiteral(":TimeStamp"),
                    timeStamp.isEmpty() ? QVariant(QVLClock::currentMSecsSinceEpoch()) : QVariant(timeStamp));
    query.bindValue(QStringLiteral(":Icon"), textValue(text("Icon")));
    query.bindValue(QStringLiteral(":IconBGColor"), textValue(text("IconBGColor")));
    query.bindValue(QStringLiteral(":ExternSeting"), textValue(SystemUtils::ToBase64Utf8(text("ExternSeting"))));
    query.bindValue(QStringLiteral(":Labels"), textValue(text("Labels")));
    if (hasFields) {
        const QString json = QString::fromUtf8(QJsonDocument(fieldsValue.toObject()).toJson(QJsonDocument::Compact));
        query.bindValue(QStringLiteral(":Fields"), QVLPassword::instance().encrypt(json));
    }
    query.bindValue(QStringLiteral(":Id"), text("ID").toLongLong());
    const bool ok = query.exec();
    if (!ok) {
        qDebug() << "updatePasswordData:" << query.lastError().text();
    }
    query.clear();
    updateLastModifyTime();
    return ok;
}

bool QVLData::deletePasswordData(const QString& id)
{
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kDeletePassword));
    query.bindValue(QStringLiteral(":id"), textValue(id));
    const bool ok = query.exec();
    updateLastModifyTime();
    return ok;
}

bool QVLData::emptyTrash()
{
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    const bool ok = query.exec(QLatin1String(kEmptyTrash));
    updateLastModifyTime();
    return ok;
}

int QVLData::addNewLabel(const QString& name)
{
    if (!openDatabase()) {
        return -1;
    }
    const QString encoded = SystemUtils::ToBase64Utf8(name);
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kFindLabel));
    query.bindValue(QStringLiteral(":name"), encoded);
    if (query.exec() && query.next() && query.value(query.record().indexOf(QStringLiteral("count"))).toInt() == 1) {
        return query.value(0).toInt();
    }
    query.prepare(QLatin1String(kInsertNewLabel));
    query.bindValue(QStringLiteral(":name"), encoded);
    if (!query.exec()) {
        return -1;
    }
    if (query.exec(QLatin1String(kSelectLastLabel)) && query.next()) {
        const int id = query.value(query.record().indexOf(QStringLiteral("id"))).toInt();
        query.finish();
        updateLastModifyTime();
        return id;
    }
    return -1;
}

bool QVLData::renameLabel(const QString& id, const QString& newName)
{
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kRenameLabel));
    query.bindValue(QStringLiteral(":id"), textValue(id));
    query.bindValue(QStringLiteral(":name"), SystemUtils::ToBase64Utf8(newName));
    const bool ok = query.exec();
    query.clear();
    updateLastModifyTime();
    return ok;
}

bool QVLData::deleteLabel(const QString& id)
{
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kDeleteLabel));
    query.bindValue(QStringLiteral(":id"), textValue(id));
    const bool ok = query.exec();
    updateLastModifyTime();
    return ok;
}

bool QVLData::addFieldData(const QString& name)
{
    if (!openDatabase()) {
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kInsertField));
    query.addBindValue(SystemUtils::ToBase64Utf8(name));
    const bool ok = query.exec() && query.numRowsAffected() == 1;
    updateLastModifyTime();
    return ok;
}
