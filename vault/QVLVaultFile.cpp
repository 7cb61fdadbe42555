#include "vault/QVLVaultFile.h"

#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLFiles.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLLog.h"
#include "vault/QVLPassword.h"
#include "vault/QVLVaultCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

const QString QVLVaultFile::kErrorSameAsVault = QStringLiteral("sameAsVault");
const QString QVLVaultFile::kErrorCopyFailed = QStringLiteral("copyFailed");

namespace {

const QString kTempSuffix = QStringLiteral(".tmp");
const QString kFilePrefix = QStringLiteral("Quiverlock_");

// Dialog captions (language key, default) and filters.
const char kOpenCaptionKey[] = "#OpenExistsQVLData";
const char kOpenCaption[] = "QVLD";
const char kBackupCaptionKey[] = "#Popmenu_Backup";
const char kBackupCaption[] = "Save DB File";
const char kVaultFilter[] = "*.qvld";

QString translate(const char* key, const char* defaultText)
{
    return KAZLng::instance().translate(QLatin1String(key), QLatin1String(defaultText));
}

} // namespace

QVLVaultFile::QVLVaultFile(QVLConnection& connection)
    : m_connection(connection)
{
}

QString QVLVaultFile::proposedFileName(const QString& suffix)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(QVLClock::currentMSecsSinceEpoch()).toLocalTime().date();
    return SystemUtils::GetDocumentsDataPath() + kFilePrefix + today.toString(QStringLiteral("yyyyMMdd")) + suffix;
}

QString QVLVaultFile::selectExistingDataFile()
{
    QVLInteraction::FileRequest request;
    request.caption = translate(kOpenCaptionKey, kOpenCaption);
    request.start = SystemUtils::GetDocumentsDataPath();
    request.filter = QLatin1String(kVaultFilter);
    return QVLInteraction::chooseFile(request);
}

int QVLVaultFile::recoverDataFile(const QString& path)
{
    if (path.isEmpty()) {
        return 2;
    }
    // A standard vault file, or one made under the file key in use.
    const QVLFileKey* key = m_connection.fileKey();
    const bool standard = QVLConnection::testDataFile(path);
    if (!standard && !(key && QVLConnection::testDataFile(path, key))) {
        return 1;
    }
    return restoreCopy(path, standard ? nullptr : key->clone()) ? 0 : 1;
}

int QVLVaultFile::recoverDataFile(const QString& path, std::unique_ptr<QVLFileKey> key)
{
    if (path.isEmpty()) {
        return 2;
    }
    if (!key || !QVLConnection::testDataFile(path, key.get())) {
        return 1;
    }
    return restoreCopy(path, std::move(key)) ? 0 : 1;
}

bool QVLVaultFile::restoreCopy(const QString& path, std::unique_ptr<QVLFileKey> key)
{
    QVLInteraction::Busy busy;
    m_connection.close();
    // The chosen file is copied beside the vault and checked there; only then
    // does it take the vault's place.
    const auto verify = [&key](const QString& copy) { return QVLConnection::testDataFile(copy, key.get()); };
    if (!QVLFiles::copyOver(path, m_connection.path(), verify)) {
        QVL_LOG_DEBUG("QVLData::recoverDataFile", "recoverDataFile: the copy could not take the vault's place.");
        return false;
    }
    // The restored vault is locked until its own account logs in.
    QVLPassword::instance().clearKey();
    m_connection.dropFileKey();
    return true;
}

QString QVLVaultFile::backupDataFile()
{
    m_lastError.clear();
    QVLInteraction::FileRequest request;
    request.save = true;
    request.caption = translate(kBackupCaptionKey, kBackupCaption);
    request.start = proposedFileName(QStringLiteral(".qvld"));
    request.filter = QLatin1String(kVaultFilter);
    const QString chosen = QVLInteraction::chooseFile(request);
    if (chosen.isEmpty()) {
        return QString();
    }
    const QString vaultPath = m_connection.path();
    if (QVLFiles::isSameFile(chosen, vaultPath)) {
        // The vault file itself (or a link to it) is no backup, and renaming
        // a copy over it would leave the open connection on a deleted file.
        QVL_LOG_DEBUG("QVLData::backupDataFile", "backupDataFile: refused, the target is the vault file.");
        m_lastError = kErrorSameAsVault;
        return QString();
    }
    QVLInteraction::Busy busy;
    // The user confirmed replacing an existing file in the dialog; it is
    // replaced only by a complete copy.
    if (!SystemUtils::FileExists(vaultPath) || !QVLFiles::copyOver(vaultPath, chosen)) {
        QVL_LOG_DEBUG("QVLData::backupDataFile", "backupDataFile: the copy failed.");
        m_lastError = kErrorCopyFailed;
        return QString();
    }
    return chosen;
}

void QVLVaultFile::clearDataFile()
{
    m_connection.dropFileKey();
    QFile::remove(m_connection.path());
}

QString QVLVaultFile::asideFileName(const QString& vaultPath, const QDateTime& when)
{
    const QFileInfo info(vaultPath);
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp
        + QStringLiteral(".qvld");
}

QString QVLVaultFile::setAsideDataFile()
{
    const QString vaultPath = m_connection.path();
    if (!QFileInfo(vaultPath).isFile()) {
        return QString();
    }
    m_connection.dropFileKey();
    QVLPassword::instance().clearKey();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QVLClock::currentMSecsSinceEpoch()).toLocalTime();
    const QString stamped = asideFileName(vaultPath, now);
    // Two in the same second get a number after the time.
    for (int n = 1; n < 100; ++n) {
        QString name = stamped;
        if (n > 1) {
            name.insert(name.size() - int(qstrlen(".qvld")), QStringLiteral("-%1").arg(n));
        }
        if (!QFileInfo::exists(name) && QVLFiles::renameAside(vaultPath, name)) {
            QFile::remove(vaultPath + QStringLiteral("-journal"));
            return name;
        }
    }
    return QString();
}

bool QVLVaultFile::compressDatabase()
{
    QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase start.");
    m_connection.close();
    const QString vaultPath = m_connection.path();
    const QString temp = vaultPath + kTempSuffix;
    QFile::remove(temp);
    // The copy is made under the vault's own key (the vault key, or the
    // file key of a protected vault).
    const QVLFileKey* key = m_connection.fileKey();
    bool ok = SystemUtils::FileExists(vaultPath) && QVLVaultCopy::write(vaultPath, key, temp, key);
    // The vault file is replaced only by the complete copy.
    ok = ok && QVLFiles::moveOver(temp, vaultPath);
    if (!ok) {
        QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase failed: the vault file is kept as it was.");
        QVLVaultCopy::removeDatabaseFile(temp);
    } else {
        ok = m_connection.open() && m_connection.updateLastModifyTime();
    }
    QVL_LOG_DEBUG("QVLData::compressDatabase", "CompressDatabase End.");
    return ok;
}
