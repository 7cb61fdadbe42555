#include "vault/QVLAccount.h"

#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLJson.h"
#include "vault/QVLLog.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordStore.h"
#include "vault/QVLTransaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kCountUsers[] = "SELECT COUNT(*) FROM tb_user";
const char kInsertUser[]
    = "INSERT INTO tb_user (Email, Phone, Password, VerifyCode, CreateTime, LastModifyTime, CloudDriveInfo) "
      "VALUES (:Email, :Phone, :Password, :VerifyCode, :CreateTime, :LastModifyTime, :CloudDriveInfo)";
const char kUpdateCloudDriveInfo[] = "UPDATE tb_user  SET CloudDriveInfo = :CloudDriveInfo WHERE ID=1";
const char kUpdateExternSeting[] = "UPDATE tb_user  SET ExternSeting = :ExternSeting WHERE ID=1";
const char kSelectPasswordAndCreateTime[] = "SELECT Password, CreateTime FROM tb_user WHERE ID = 1";
const char kUpdatePasswordHash[]
    = "UPDATE tb_user SET ReCoverTime = 0 , Password = :Password, VerifyCode = :VerifyCode WHERE ID = 1";

// The columns of the account row that selectUserValue may read.
const char* const kUserColumns[] = { "id",          "Email",      "Phone",          "Password",       "VerifyCode",
                                     "ReCoverTime", "CreateTime", "LastModifyTime", "CloudDriveInfo", "ExternSeting" };

const QString kLastVerifyCodeKey = QStringLiteral("LastVerifyCode");
const QString kLastCloudVerifierKey = QStringLiteral("LastCloudVerifier");

// The fixed text that the verify code encrypts.
const QString kVerifyText = QString::fromUtf8("甲乙丙丁戊己，庚辛壬癸子丑寅卯辰巳午");

QString textValue(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString cloudDriveText(const QString& counter, const QString& systemName, const QString& driveName)
{
    return QStringLiteral("{\"Counter\":\"") + QVLJson::escaped(counter) + QStringLiteral("\",\"SystemLocalName\":\"")
        + QVLJson::escaped(systemName) + QStringLiteral("\",\"CloudDriveName\":\"") + QVLJson::escaped(driveName)
        + QStringLiteral("\"}");
}

} // namespace

QVLAccount::QVLAccount(QVLConnection& connection, QVLRecordStore& records)
    : m_connection(connection)
    , m_records(records)
{
}

// ============================================================================
// The row
// ============================================================================

QString QVLAccount::selectUserValue(const QString& column)
{
    const char* known = nullptr;
    for (const char* c : kUserColumns) {
        if (column == QLatin1String(c)) {
            known = c;
            break;
        }
    }
    if (!known || !m_connection.open()) {
        return QString();
    }
    QSqlQuery query(m_connection.database());
    if (query.exec(QStringLiteral("SELECT %1 FROM tb_user WHERE ID = 1").arg(QLatin1String(known))) && query.next()) {
        return query.value(0).toString();
    }
    return QString();
}

QString QVLAccount::getEmail()
{
    return selectUserValue(QStringLiteral("Email"));
}

QString QVLAccount::getVerifyCode()
{
    return selectUserValue(QStringLiteral("VerifyCode"));
}

QString QVLAccount::getLastModifyTime()
{
    return selectUserValue(QStringLiteral("LastModifyTime"));
}

QString QVLAccount::getCreateTime()
{
    return selectUserValue(QStringLiteral("CreateTime"));
}

QString QVLAccount::getCloudDriveInfo()
{
    return SystemUtils::FromBase64Utf8(selectUserValue(QStringLiteral("CloudDriveInfo")));
}

QString QVLAccount::getExternSeting()
{
    return SystemUtils::FromBase64Utf8(selectUserValue(QStringLiteral("ExternSeting")));
}

bool QVLAccount::create(const QString& email, const QString& phone, const QString& password)
{
    if (!m_connection.createUserTabel()) {
        return false;
    }
    QVLEventPump::processNow();
    if (!m_connection.open()) {
        return false;
    }
    // A vault holds one account; creating over an existing one would leave
    // its records under a key that no stored hash gives.
    {
        QSqlQuery count(m_connection.database());
        if (!count.exec(QLatin1String(kCountUsers)) || !count.next() || count.value(0).toLongLong() != 0) {
            return false;
        }
    }
    QVL_LOG_DEBUG("QVLData::createNewQVLData", "Init User Table.");

    QString systemName = SystemUtils::GetCommandLineValue(QStringLiteral("/lcn"));
    if (systemName.isEmpty()) {
        systemName = SystemUtils::GetLocaleName(0);
    }
    const QString cloudInfo = cloudDriveText(QStringLiteral("0"), systemName, QStringLiteral("AliYuncs"));
    const qint64 now = QVLClock::currentSecsSinceEpoch();
    const QString hash = makePasswordHash(password, now);
    const QString verifyCode = makeVerifyCode(email, password);

    QSqlQuery insert(m_connection.database());
    insert.prepare(QLatin1String(kInsertUser));
    insert.bindValue(QStringLiteral(":Email"), textValue(email.toLower()));
    insert.bindValue(QStringLiteral(":Phone"), textValue(phone));
    insert.bindValue(QStringLiteral(":Password"), hash);
    insert.bindValue(QStringLiteral(":VerifyCode"), verifyCode);
    insert.bindValue(QStringLiteral(":CreateTime"), now);
    insert.bindValue(QStringLiteral(":LastModifyTime"), now);
    insert.bindValue(QStringLiteral(":CloudDriveInfo"), SystemUtils::ToBase64Utf8(cloudInfo));

    QVLPassword::instance().setKey(hash);
    QVL_LOG_DEBUG("QVLData::createNewQVLData", "Init User Table End.");
    QVLEventPump::processNow();
    if (!insert.exec()) {
        QVL_LOG_DEBUG("QVLData::createNewQVLData", insert.lastError().text().toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool QVLAccount::setCloudDriveInfoValue(const QString& name, const QString& value)
{
    if (!m_connection.open()) {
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
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kUpdateCloudDriveInfo));
    query.bindValue(QStringLiteral(":CloudDriveInfo"),
                    SystemUtils::ToBase64Utf8(cloudDriveText(counter, systemName, driveName)));
    const bool ok = query.exec();
    m_connection.updateLastModifyTime();
    return ok;
}

bool QVLAccount::setExternSetingValue(const QString& name, const QString& value)
{
    if (!m_connection.open()) {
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
    QString lastCloudVerifier = QVLJson::toText(settings.value(kLastCloudVerifierKey));
    const QString key = name.toLower();
    if (key == kLastVerifyCodeKey.toLower()) {
        lastVerifyCode = value;
    } else if (key == kLastCloudVerifierKey.toLower()) {
        lastCloudVerifier = value;
    }
    // A standard vault only ever has the first member.
    QString json = QStringLiteral("{\"LastVerifyCode\":\"") + QVLJson::escaped(lastVerifyCode) + QLatin1Char('"');
    if (!lastCloudVerifier.isEmpty()) {
        json += QStringLiteral(",\"LastCloudVerifier\":\"") + QVLJson::escaped(lastCloudVerifier) + QLatin1Char('"');
    }
    json += QLatin1Char('}');
    QSqlQuery query(m_connection.database());
    query.prepare(QLatin1String(kUpdateExternSeting));
    query.bindValue(QStringLiteral(":ExternSeting"), SystemUtils::ToBase64Utf8(json));
    const bool ok = query.exec();
    m_connection.updateLastModifyTime();
    return ok;
}

QString QVLAccount::getExternSetingValue(const QString& name)
{
    const QJsonDocument doc = QJsonDocument::fromJson(getExternSeting().toUtf8());
    return doc.isObject() ? QVLJson::toText(doc.object().value(name)) : QString();
}

QString QVLAccount::getLastVerifyCode()
{
    return getExternSetingValue(kLastVerifyCodeKey);
}

QString QVLAccount::getLastCloudVerifier()
{
    return getExternSetingValue(kLastCloudVerifierKey);
}

// ============================================================================
// Credentials
// ============================================================================

QString QVLAccount::makePasswordHash(const QString& password, qint64 time)
{
    if (!m_connection.open()) {
        return QString();
    }
    QSqlQuery query(m_connection.database());
    if (!query.exec(QLatin1String(kSelectPasswordAndCreateTime))) {
        return QString();
    }
    QString createTime = QString::number(time);
    if (query.next() && time == 0) {
        createTime = query.value(1).toString();
    }
    return SystemUtils::Md5Hex(SystemUtils::Md5Hex(password) + createTime);
}

bool QVLAccount::checkPassword(const QString& email, const QString& password)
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

QString QVLAccount::makeVerifyCode(const QString& email, const QString& password)
{
    const QString plain = SystemUtils::ToBase64Utf8(kVerifyText);
    const QString cipher = QVLPassword::encrypt(plain, password);
    return SystemUtils::Md5Hex(SystemUtils::Md5Hex(email.toLower()) + SystemUtils::Md5Hex(cipher));
}

QString QVLAccount::recordKeyOrStored()
{
    const QString key = QVLPassword::instance().key();
    return key.isEmpty() ? QVLPassword::deriveKey(selectUserValue(QStringLiteral("Password"))) : key;
}

bool QVLAccount::resetAllFieldsByNewPassword(const QString& newHash)
{
    const QVLRecordStore::Rekeying rekeying(m_records);
    QVLInteraction::Busy busy;
    const QString newKey = QVLPassword::deriveKey(newHash);
    if (newKey.isEmpty() || !m_connection.open()) {
        return false;
    }
    const QString oldKey = recordKeyOrStored();
    QVLTransaction transaction(m_connection.database());
    if (!transaction.isActive()) {
        return false;
    }
    QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword Begin.");
    if (m_records.reencrypt(oldKey, newKey) && transaction.commit()) {
        QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword commited.");
        // Inside a caller's transaction the caller switches the key once it has committed.
        if (transaction.ownsTransaction()) {
            QVLPassword::instance().setKey(newHash);
        }
        return true;
    }
    transaction.rollback();
    QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword rollbacked.");
    return false;
}

bool QVLAccount::resetPassword(const QString& newPassword)
{
    const QVLRecordStore::Rekeying rekeying(m_records);
    QString hash;
    if (!applyPasswordChange(newPassword, QString(), &hash)) {
        return false;
    }
    QVLPassword::instance().setKey(hash);
    return true;
}

bool QVLAccount::applyPasswordChange(const QString& newPassword, const QString& lastCloudVerifier, QString* newHash)
{
    const QVLRecordStore::Rekeying rekeying(m_records);
    if (!m_connection.open()) {
        return false;
    }
    const QString email = getEmail();
    const QString verifyCode = makeVerifyCode(email, newPassword);
    const QString hash = makePasswordHash(newPassword, 0);
    const QString replacedVerifyCode = getVerifyCode();
    const QString newKey = QVLPassword::deriveKey(hash);
    if (newKey.isEmpty()) {
        return false;
    }

    // Records, hash, verify code and recovery time change together.
    QVLTransaction transaction(m_connection.database());
    if (!transaction.isActive() || !transaction.ownsTransaction()) {
        return false;
    }
    // As ever, extension settings that do not parse keep no previous code.
    setExternSetingValue(kLastVerifyCodeKey, replacedVerifyCode);
    bool ok = true;
    if (!lastCloudVerifier.isNull()) {
        ok = setExternSetingValue(kLastCloudVerifierKey, lastCloudVerifier);
    }
    if (ok) {
        QVLInteraction::Busy busy;
        QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword Begin.");
        ok = m_records.reencrypt(recordKeyOrStored(), newKey);
    }
    if (ok) {
        QSqlQuery query(m_connection.database());
        query.prepare(QLatin1String(kUpdatePasswordHash));
        query.bindValue(QStringLiteral(":Password"), hash);
        query.bindValue(QStringLiteral(":VerifyCode"), verifyCode);
        ok = query.exec() && !query.lastError().isValid();
    }
    ok = ok && m_connection.updateLastModifyTime();
    if (ok && transaction.commit()) {
        QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword commited.");
        if (newHash) {
            *newHash = hash;
        }
        return true;
    }
    transaction.rollback();
    QVL_LOG_DEBUG("QVLData::resetAllFieldsByNewPassword", "resetAllFieldsByNewPassword rollbacked.");
    return false;
}

bool QVLAccount::reloadPasswordKey()
{
    QVLPassword::instance().setKey(selectUserValue(QStringLiteral("Password")));
    return true;
}
