#include "vault/QVLProtection.h"

#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "vault/QVLAccount.h"
#include "vault/QVLConnection.h"
#include "vault/QVLFiles.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLLog.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordStore.h"
#include "vault/QVLVaultCopy.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

const QString QVLProtection::kConvertSuffix = QStringLiteral(".convert");
const QString QVLProtection::kRekeySuffix = QStringLiteral(".rekey");

namespace {

const QString kRekeyConnectionName = QStringLiteral("QVLConnect_Rekey");

// SQLite's primary result codes for a file that another connection holds.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

bool isBusyError(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return error.isValid() && (code == kSqliteBusy || code == kSqliteLocked);
}

// Counts the operations that run with the event loop going.
class BusyScope
{
public:
    explicit BusyScope(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~BusyScope() { --m_counter; }

private:
    int& m_counter;
};

void rememberEmail(const QString& email)
{
    AppSettings::setValue(SettingsKeys::kLastEmail, email.trimmed());
}

} // namespace

QVLProtection::QVLProtection(QVLConnection& connection, QVLAccount& account, QVLRecordStore& records)
    : m_connection(connection)
    , m_account(account)
    , m_records(records)
{
}

QVLProtection::UnlockResult QVLProtection::unlock(const QString& email, const QString& password,
                                                  const QVLFileKey::Progress& progress)
{
    if (m_busy > 0) {
        return UnlockResult::Busy;
    }
    const BusyScope busyScope(m_busy);
    const QString path = m_connection.path();
    if (!QFileInfo(path).isFile()) {
        return UnlockResult::NoVault;
    }
    if (m_connection.hasFileKey()) {
        // Unlocked already: the password must give the key in use.
        if (!isCurrentPassword(password, progress) || !m_account.checkPassword(email, password)) {
            return UnlockResult::WrongCredentials;
        }
        rememberEmail(email);
        return UnlockResult::Unlocked;
    }
    if (m_connection.open()) {
        // A standard vault: its stored hash decides.
        if (!m_account.checkPassword(email, password)) {
            return UnlockResult::WrongCredentials;
        }
        rememberEmail(email);
        return UnlockResult::Unlocked;
    }
    if (isBusyError(m_connection.database().lastError())) {
        return UnlockResult::Busy;
    }
    // The vault key has just failed: the rest of fileKind's test decides.
    if (!QVLConnection::mayBeProtected(path)) {
        return UnlockResult::WrongCredentials;
    }
    std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(email, password, progress);
    if (!key || !QVLConnection::testDataFile(path, key.get())) {
        return UnlockResult::WrongCredentials;
    }
    m_connection.setFileKey(std::move(key));
    // The key opened the file; the account inside must be the same too.
    if (!m_account.checkPassword(email, password)) {
        m_connection.dropFileKey();
        return UnlockResult::WrongCredentials;
    }
    rememberEmail(email);
    return UnlockResult::Unlocked;
}

void QVLProtection::lock()
{
    QVLPassword::instance().clearKey();
    m_connection.dropFileKey();
}

bool QVLProtection::prepareCreate(const QString& email, const QString& password, const QVLFileKey::Progress& progress)
{
    if (m_busy > 0) {
        return false;
    }
    const BusyScope busyScope(m_busy);
    std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(email, password, progress);
    if (!key) {
        return false;
    }
    m_connection.setFileKey(std::move(key));
    rememberEmail(email);
    return true;
}

bool QVLProtection::isCurrentPassword(const QString& password, const QVLFileKey::Progress& progress)
{
    const QString email = m_account.getEmail();
    if (email.isEmpty()) {
        return false;
    }
    if (!m_connection.hasFileKey()) {
        return m_account.checkPassword(email, password);
    }
    const std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(email, password, progress);
    return key && m_connection.fileKey() && key->sameAs(*m_connection.fileKey());
}

QVLProtection::ChangeResult QVLProtection::protect(const QString& password, const QVLFileKey::Progress& progress)
{
    if (m_busy > 0) {
        return ChangeResult::Failed;
    }
    const BusyScope busyScope(m_busy);
    const QVLRecordStore::Rekeying noRecordWrites(m_records);
    if (m_connection.hasFileKey()) {
        return ChangeResult::Done;
    }
    const QString email = m_account.getEmail();
    if (email.isEmpty() || !m_account.checkPassword(email, password)) {
        return ChangeResult::WrongPassword;
    }
    std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(email, password, progress);
    if (!key) {
        return ChangeResult::Failed;
    }
    return replaceUnderKey(std::move(key)) ? ChangeResult::Done : ChangeResult::Failed;
}

QVLProtection::ChangeResult QVLProtection::unprotect(const QString& password, const QVLFileKey::Progress& progress)
{
    if (m_busy > 0) {
        return ChangeResult::Failed;
    }
    const BusyScope busyScope(m_busy);
    const QVLRecordStore::Rekeying noRecordWrites(m_records);
    if (!m_connection.hasFileKey()) {
        return ChangeResult::Done;
    }
    if (!isCurrentPassword(password, progress)) {
        return ChangeResult::WrongPassword;
    }
    return replaceUnderKey(nullptr) ? ChangeResult::Done : ChangeResult::Failed;
}

bool QVLProtection::noPendingJournal() const
{
    return QFileInfo(m_connection.path() + QStringLiteral("-journal")).size() == 0;
}

bool QVLProtection::replaceUnderKey(std::unique_ptr<QVLFileKey> newKey)
{
    QVLInteraction::Busy busySign;
    const QString vaultPath = m_connection.path();
    const QString copy = vaultPath + kConvertSuffix;
    const QVLFileKey* oldKey = m_connection.fileKey();
    m_connection.close();
    bool ok = QVLVaultCopy::write(vaultPath, oldKey, copy, newKey.get())
        && QVLVaultCopy::check(copy, newKey.get(), vaultPath, oldKey, true) && noPendingJournal()
        && QVLFiles::moveOver(copy, vaultPath);
    if (!ok) {
        QVL_LOG_DEBUG("QVLProtection", "the vault could not be copied under its new key; it is kept as it was");
        QVLVaultCopy::removeDatabaseFile(copy);
        m_connection.open();
        return false;
    }
    rekeyBaseCopy(oldKey, newKey.get());
    m_connection.setFileKey(std::move(newKey));
    return m_connection.open();
}

void QVLProtection::rekeyBaseCopy(const QVLFileKey* oldKey, const QVLFileKey* newKey)
{
    const QString base = QVLFiles::syncBasePath(m_connection.path());
    if (!QFileInfo::exists(base)) {
        return;
    }
    const QString copy = base + kRekeySuffix;
    const bool ok = QVLVaultCopy::write(base, oldKey, copy, newKey)
        && QVLVaultCopy::check(copy, newKey, base, oldKey, true) && QVLFiles::moveOver(copy, base);
    if (!ok) {
        QVL_LOG_DEBUG("QVLProtection", "the sync base copy could not follow the vault to its new key; it is dropped");
        QVLVaultCopy::removeDatabaseFile(copy);
        QVLVaultCopy::removeDatabaseFile(base);
    }
}

bool QVLProtection::changePassword(const QString& newPassword, const QVLFileKey::Progress& progress)
{
    if (m_busy > 0 || !m_connection.hasFileKey()) {
        return false;
    }
    const BusyScope busyScope(m_busy);
    const QVLRecordStore::Rekeying noRecordWrites(m_records);
    const QString email = m_account.getEmail();
    if (email.isEmpty()) {
        return false;
    }
    std::unique_ptr<QVLFileKey> newKey = QVLFileKey::deriveWaiting(email, newPassword, progress);
    if (!newKey) {
        return false;
    }
    QVLInteraction::Busy busySign;
    const QString vaultPath = m_connection.path();
    const QString copy = vaultPath + kRekeySuffix;
    const QVLFileKey* oldKey = m_connection.fileKey();
    const QString replacedVerifier = oldKey->cloudVerifier();
    m_connection.close();

    // The copy under the new key gets the whole change; the vault file is
    // replaced by it in one rename.
    QString newHash;
    bool ok = QVLVaultCopy::write(vaultPath, oldKey, copy, newKey.get());
    if (ok) {
        QVLConnection target(copy, kRekeyConnectionName);
        target.setFileKey(newKey->clone());
        QVLRecordStore targetRecords(target);
        QVLAccount targetAccount(target, targetRecords);
        ok = targetAccount.applyPasswordChange(newPassword, replacedVerifier, &newHash);
        target.release();
    }
    QSqlDatabase::removeDatabase(kRekeyConnectionName);
    ok = ok && QVLVaultCopy::check(copy, newKey.get(), vaultPath, oldKey, false) && noPendingJournal()
        && QVLFiles::moveOver(copy, vaultPath);
    if (!ok) {
        QVL_LOG_DEBUG("QVLProtection", "the password change could not be written; the vault keeps the old one");
        QVLVaultCopy::removeDatabaseFile(copy);
        m_connection.open();
        return false;
    }
    rekeyBaseCopy(oldKey, newKey.get());
    m_connection.setFileKey(std::move(newKey));
    QVLPassword::instance().setKey(newHash);
    return m_connection.open();
}
