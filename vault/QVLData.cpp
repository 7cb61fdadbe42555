#include "vault/QVLData.h"

#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "vault/QVLAccount.h"
#include "vault/QVLConnection.h"
#include "vault/QVLExport.h"
#include "vault/QVLExport_CSV.h"
#include "vault/QVLExport_Managers.h"
#include "vault/QVLExport_QVLE.h"
#include "vault/QVLHealthCheck.h"
#include "vault/QVLImport.h"
#include "vault/QVLNameLists.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordStore.h"
#include "vault/QVLRecovery.h"
#include "vault/QVLVaultFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kLoginPage = QStringLiteral("login.html#face=login");
const QString kNewDataPage = QStringLiteral("login.html#face=newdata");

} // namespace

QVLData& QVLData::instance()
{
    static QVLData data;
    return data;
}

QVLData::QVLData(const QString& path, const QString& connectionName)
    : m_connection(std::make_unique<QVLConnection>(path, connectionName))
    , m_records(std::make_unique<QVLRecordStore>(*m_connection))
    , m_names(std::make_unique<QVLNameLists>(*m_connection))
    , m_account(std::make_unique<QVLAccount>(*m_connection, *m_records))
    , m_recovery(std::make_unique<QVLRecovery>(*m_connection, *m_account))
    , m_file(std::make_unique<QVLVaultFile>(*m_connection))
    , m_health(std::make_unique<QVLHealthCheck>(*m_connection))
    , m_protection(std::make_unique<QVLProtection>(*m_connection, *m_account, *m_records))
{
}

QVLData::~QVLData() = default;

// ---- What the layer above answers ----

void QVLData::setLoginDialogRunner(QVLInteraction::LoginDialogRunner runner)
{
    QVLInteraction::setLoginDialogRunner(std::move(runner));
}

void QVLData::setFileChooser(QVLInteraction::FileChooser chooser)
{
    QVLInteraction::setFileChooser(std::move(chooser));
}

void QVLData::setBusyIndicator(QVLInteraction::BusyIndicator indicator)
{
    QVLInteraction::setBusyIndicator(std::move(indicator));
}

// ---- Location and connection ----

void QVLData::setDataFilePath(const QString& path)
{
    m_connection->setPath(path);
}

QString QVLData::dataFilePath() const
{
    return m_connection->path();
}

QString QVLData::connectionName() const
{
    return m_connection->connectionName();
}

bool QVLData::openDatabase()
{
    return m_connection->open();
}

void QVLData::closeDatabase()
{
    stopBackgroundWork();
    m_connection->close();
}

bool QVLData::isOpen() const
{
    return m_connection->isOpen();
}

QSqlDatabase QVLData::database() const
{
    return m_connection->database();
}

bool QVLData::beginTransaction()
{
    return m_connection->beginTransaction();
}

bool QVLData::commitTransaction()
{
    return m_connection->commitTransaction();
}

bool QVLData::rollbackTransaction()
{
    return m_connection->rollbackTransaction();
}

bool QVLData::testDataFile(const QString& path)
{
    return QVLConnection::testDataFile(path);
}

bool QVLData::updateLastModifyTime(uint time)
{
    return m_connection->updateLastModifyTime(time);
}

// ---- Protected vaults ----

QVLData::FileKind QVLData::fileKind(const QString& path)
{
    return QVLConnection::fileKind(path);
}

QVLData::FileKind QVLData::fileKind() const
{
    // An open connection proves the kind without opening the file again.
    if (m_connection->isOpen()) {
        return m_connection->hasFileKey() ? FileKind::Protected : FileKind::Standard;
    }
    return QVLConnection::fileKind(m_connection->path());
}

QVLData::UnlockResult QVLData::unlock(const QString& email, const QString& password, const KeyProgress& progress)
{
    return m_protection->unlock(email, password, progress);
}

void QVLData::lock()
{
    stopBackgroundWork();
    m_protection->lock();
}

bool QVLData::isProtected() const
{
    return m_connection->hasFileKey();
}

bool QVLData::isUnlocked() const
{
    return m_connection->hasFileKey() || !QVLPassword::instance().key().isEmpty();
}

bool QVLData::isBusy() const
{
    return m_protection->isBusy();
}

QVLData::ChangeResult QVLData::protectVault(const QString& password, const KeyProgress& progress)
{
    return m_protection->protect(password, progress);
}

QVLData::ChangeResult QVLData::unprotectVault(const QString& password, const KeyProgress& progress)
{
    return m_protection->unprotect(password, progress);
}

bool QVLData::createProtectedQVLData(const QString& email, const QString& phone, const QString& password,
                                     const KeyProgress& progress)
{
    // A new vault, never one made over a file that is there already.
    if (QFileInfo::exists(m_connection->path())) {
        return false;
    }
    if (!m_protection->prepareCreate(email, password, progress)) {
        return false;
    }
    if (createNewQVLDataUnderKey(email, phone, password)) {
        return true;
    }
    m_protection->lock();
    return false;
}

std::unique_ptr<QVLFileKey> QVLData::fileKeyCopy() const
{
    const QVLFileKey* key = m_connection->fileKey();
    return key ? key->clone() : nullptr;
}

void QVLData::setFileKey(std::unique_ptr<QVLFileKey> key)
{
    m_connection->setFileKey(std::move(key));
}

QString QVLData::cloudVerifier() const
{
    const QVLFileKey* key = m_connection->fileKey();
    return key ? key->cloudVerifier() : QString();
}

QString QVLData::getLastCloudVerifier()
{
    return m_account->getLastCloudVerifier();
}

// ---- Start-up and creation ----

QString QVLData::startPageUrl() const
{
    // A file that may be a protected vault gets the login face too: its
    // e-mail and master password open it, and nothing offers to replace it.
    const FileKind kind = QVLConnection::fileKind(m_connection->path());
    const bool login = kind == FileKind::Standard || kind == FileKind::Protected;
    return SystemUtils::GetQrcUrl(login ? kLoginPage : kNewDataPage);
}

bool QVLData::initQVLData()
{
    KAZ_LOG_DEBUG("Init QVL Data.");
    // A standard vault's file opens under the vault key, not the master
    // password: its connection opens while the login page waits, so that the
    // unlock after the password is only the password's check. A file that
    // does not open so may be a protected vault (the same test as
    // startPageUrl's, without trying the vault key once more).
    const bool login = openStandardVault() || QVLConnection::mayBeProtected(m_connection->path());
    return QVLInteraction::runLoginDialog(login ? SystemUtils::GetQrcUrl(kLoginPage) : startPageUrl());
}

bool QVLData::openStandardVault()
{
    if (!QFileInfo(m_connection->path()).isFile() || m_connection->hasFileKey() || !m_connection->open()) {
        return false;
    }
    if (QVLConnection::holdsVault(m_connection->database())) {
        return true;
    }
    m_connection->close();
    return false;
}

bool QVLData::createNewQVLData(const QString& email, const QString& phone, const QString& password)
{
    // A standard vault: no file key of an earlier vault stays in use.
    if (!QFileInfo::exists(m_connection->path())) {
        m_connection->dropFileKey();
    }
    return createNewQVLDataUnderKey(email, phone, password);
}

bool QVLData::createNewQVLDataUnderKey(const QString& email, const QString& phone, const QString& password)
{
    // The account first: it sets the record key that the samples are encrypted with.
    return m_account->create(email, phone, password) && initLabelsTable() && initFieldsTable() && initPasswordTable();
}

bool QVLData::createUserTabel()
{
    return m_connection->createUserTabel();
}

bool QVLData::CreateLabelsTable()
{
    return m_connection->CreateLabelsTable();
}

bool QVLData::CreateFieldsTable()
{
    return m_connection->CreateFieldsTable();
}

bool QVLData::CreatePasswordTable()
{
    return m_connection->CreatePasswordTable();
}

bool QVLData::initLabelsTable()
{
    return m_names->initLabelsTable();
}

bool QVLData::initFieldsTable()
{
    return m_names->initFieldsTable();
}

bool QVLData::initPasswordTable()
{
    return m_records->initPasswordTable();
}

// ---- Account row ----

QString QVLData::selectUserValue(const QString& column)
{
    return m_account->selectUserValue(column);
}

QString QVLData::getEmail()
{
    return m_account->getEmail();
}

QString QVLData::getVerifyCode()
{
    return m_account->getVerifyCode();
}

QString QVLData::getLastModifyTime()
{
    return m_account->getLastModifyTime();
}

QString QVLData::getCreateTime()
{
    return m_account->getCreateTime();
}

QString QVLData::getCloudDriveInfo()
{
    return m_account->getCloudDriveInfo();
}

QString QVLData::getExternSeting()
{
    return m_account->getExternSeting();
}

bool QVLData::setCloudDriveInfoValue(const QString& name, const QString& value)
{
    return m_account->setCloudDriveInfoValue(name, value);
}

bool QVLData::setExternSetingValue(const QString& name, const QString& value)
{
    return m_account->setExternSetingValue(name, value);
}

QString QVLData::getExternSetingValue(const QString& name)
{
    return m_account->getExternSetingValue(name);
}

QString QVLData::getLastVerifyCode()
{
    return m_account->getLastVerifyCode();
}

// ---- Master password and record key ----

QString QVLData::makePasswordHash(const QString& password, qint64 time)
{
    return m_account->makePasswordHash(password, time);
}

bool QVLData::checkPassword(const QString& email, const QString& password)
{
    return unlock(email, password) == UnlockResult::Unlocked;
}

QString QVLData::makeVerifyCode(const QString& email, const QString& password)
{
    return QVLAccount::makeVerifyCode(email, password);
}

bool QVLData::resetPassword(const QString& newPassword, const KeyProgress& progress)
{
    if (m_connection->hasFileKey()) {
        return m_protection->changePassword(newPassword, progress);
    }
    // A standard vault changes in place, in one transaction.
    return m_account->resetPassword(newPassword);
}

bool QVLData::resetAllFieldsByNewPassword(const QString& newHash)
{
    return m_account->resetAllFieldsByNewPassword(newHash);
}

bool QVLData::reloadPasswordKey()
{
    return m_account->reloadPasswordKey();
}

// ---- Recovery ----

QString QVLData::getRecoverUrl()
{
    return QVLRecovery::getRecoverUrl();
}

QString QVLData::getRecoverData(const QString& email)
{
    return m_recovery->getRecoverData(email);
}

QString QVLData::makeValidateNum()
{
    return m_recovery->makeValidateNum();
}

bool QVLData::checkValidateNum(const QString& number)
{
    return m_recovery->checkValidateNum(number);
}

// ---- Records ----

QString QVLData::getAllPasswordData()
{
    return m_records->getAllPasswordData();
}

QString QVLData::getPasswordList()
{
    return m_records->getPasswordList();
}

QString QVLData::getPasswordListPart(bool first)
{
    return m_records->getPasswordListPart(first);
}

void QVLData::startListReading()
{
    m_records->startListReading();
}

void QVLData::stopBackgroundWork()
{
    m_records->stopListReading();
    m_health->stopBackground();
}

QString QVLData::getPasswordData(const QString& id)
{
    return m_records->getPasswordData(id);
}

QString QVLData::getPasswordHealth()
{
    return m_health->reportText();
}

QString QVLData::getPasswordHealthSoon()
{
    return m_health->reportSoon();
}

QString QVLData::getPasswordUses(const QString& password, const QString& exceptId)
{
    return m_health->usesText(password, exceptId);
}

QVLHealthCheck& QVLData::healthCheck()
{
    return *m_health;
}

int QVLData::addPasswordData(const QString& dataJson)
{
    return m_records->addPasswordData(dataJson);
}

int QVLData::InsertDataToDatabase(QSqlQuery& query, const QString& dataJson)
{
    return m_records->InsertDataToDatabase(query, dataJson);
}

bool QVLData::updatePasswordData(const QString& dataJson)
{
    return m_records->updatePasswordData(dataJson);
}

bool QVLData::deletePasswordData(const QString& id)
{
    return m_records->deletePasswordData(id);
}

bool QVLData::emptyTrash()
{
    return m_records->emptyTrash();
}

bool QVLData::recordWritesLocked()
{
    return m_records->recordWritesLocked();
}

// ---- Labels and field names ----

QString QVLData::getAllLabelsData()
{
    return m_names->getAllLabelsData();
}

QString QVLData::getAllFields()
{
    return m_names->getAllFields();
}

int QVLData::addNewLabel(const QString& name)
{
    return m_names->addNewLabel(name);
}

bool QVLData::renameLabel(const QString& id, const QString& newName)
{
    return m_names->renameLabel(id, newName);
}

bool QVLData::deleteLabel(const QString& id)
{
    return m_names->deleteLabel(id);
}

bool QVLData::addFieldData(const QString& name)
{
    return m_names->addFieldData(name);
}

// ---- The vault as a file ----

QString QVLData::selectExistingDataFile()
{
    return m_file->selectExistingDataFile();
}

int QVLData::recoverDataFile(const QString& path)
{
    return m_file->recoverDataFile(path);
}

int QVLData::recoverDataFile(const QString& path, const QString& email, const QString& password,
                             const KeyProgress& progress)
{
    if (path.isEmpty()) {
        return 2;
    }
    if (QVLConnection::fileKind(path) != FileKind::Protected) {
        return m_file->recoverDataFile(path);
    }
    std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(email, password, progress);
    if (!key || !QVLConnection::testDataFile(path, key.get())) {
        return 3;
    }
    return m_file->recoverDataFile(path, std::move(key));
}

QString QVLData::backupDataFile()
{
    const QString chosen = m_file->backupDataFile();
    m_lastFileError = m_file->lastError();
    return chosen;
}

void QVLData::clearDataFile()
{
    m_file->clearDataFile();
}

QString QVLData::setAsideDataFile()
{
    return m_file->setAsideDataFile();
}

bool QVLData::compressDatabase()
{
    return m_file->compressDatabase();
}

// ---- Export and import ----

bool QVLData::exportDatas()
{
    return QVLExport::exportToChosenFile(*this);
}

bool QVLData::exportToQVLE(const QString& path)
{
    return QVLExport_QVLE(path, this).Export();
}

bool QVLData::exportToCSV(const QString& path)
{
    return QVLExport_CSV(path, this).Export();
}

bool QVLData::writeTextFile(const QString& path, const QString& text)
{
    return QVLExport::writeTextFile(path, text);
}

bool QVLData::exportForManagers()
{
    return QVLExport::exportForManagersToChosenFile(*this);
}

bool QVLData::exportForManagersTo(const QString& path)
{
    return QVLExport_Managers(path, this).Export();
}

bool QVLData::importFromFile(const QString& path, const QString& type)
{
    return QVLImport::importFile(*this, path, type, &m_lastFileError);
}

QString QVLData::lastFileError() const
{
    return m_lastFileError;
}

QString QVLData::importFromFileWithResult(const QString& path, const QString& type)
{
    const QVLImport::Outcome outcome = QVLImport::run(*this, path, type, false, &m_lastFileError);
    const QJsonObject result { { QStringLiteral("ok"), outcome.ok },
                               { QStringLiteral("error"), m_lastFileError },
                               { QStringLiteral("added"), outcome.added },
                               { QStringLiteral("skipped"), outcome.skipped },
                               { QStringLiteral("format"), outcome.format } };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

QString QVLData::previewImport(const QString& path, const QString& type)
{
    // What a dialog shows at a glance.
    return QVLImport::preview(path, type, 5);
}

QString QVLData::importFormats()
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(QVLImport::formatNames())).toJson(QJsonDocument::Compact));
}
