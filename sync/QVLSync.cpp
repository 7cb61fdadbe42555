#include "sync/QVLSync.h"

#include "passtools/QVLSecretMemory.h"
#include "support/KAZLog.h"
#include "support/PrivateFiles.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/QVLSyncFiles.h"
#include "sync/QVLVaultImage.h"
#include "sync/QVLVaultMerge.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <climits>

const QString QVLSync::kDriveName = QStringLiteral("aliyuncs");
const QString QVLSync::kObjectSalt = QStringLiteral("qvl-cloud-01");

const QString QVLSync::kMetaLastModified = QStringLiteral("x-oss-meta-lastmodified");
const QString QVLSync::kMetaLastCount = QStringLiteral("x-oss-meta-lastcount");
const QString QVLSync::kMetaLastLanguage = QStringLiteral("x-oss-meta-lastlanguage");
const QString QVLSync::kMetaLastMd5 = QStringLiteral("x-oss-meta-lastmd5");
const QString QVLSync::kMetaMobile = QStringLiteral("x-oss-meta-mobile");
const QString QVLSync::kMetaMobileBc = QStringLiteral("x-oss-meta-mobile-bc");
const QString QVLSync::kMetaVersion = QStringLiteral("x-oss-meta-qvlenpver");
const QString QVLSync::kMetaProtect = QStringLiteral("x-oss-meta-qvlprotect");

namespace {

const QString kTempSuffix = QStringLiteral(".tmp");
constexpr int kNotFound = 404;

// The journal of a merge: the MD5s of the vault that was merged ("local"),
// of the cloud copy it was merged with ("cloud") and of the result ("merged").
const QString kJournalLocal = QStringLiteral("local");
const QString kJournalCloud = QStringLiteral("cloud");
const QString kJournalMerged = QStringLiteral("merged");

} // namespace

QVLSync::QVLSync(QVLData* vault)
    : m_vault(vault ? vault : &QVLData::instance())
{
    useVaultCompressor();
    setParams(QString(), QString(), QString());
}

QVLSync::QVLSync(const QString& email, const QString& systemLocalName, const QString& cloudDriveName, QVLData* vault)
    : m_vault(vault ? vault : &QVLData::instance())
{
    useVaultCompressor();
    setParams(email, systemLocalName, cloudDriveName);
}

void QVLSync::useVaultCompressor()
{
    QVLData* vault = m_vault;
    m_compressor = [vault] { return vault->compressDatabase(); };
}

QVLSync::~QVLSync()
{
    delete m_client;
    QVLSecretMemory::wipe(m_downloadPassword);
}

void QVLSync::setDownloadPassword(const QString& password)
{
    QVLSecretMemory::wipe(m_downloadPassword);
    m_downloadPassword = password;
}

void QVLSync::setParams(const QString& email, const QString& systemLocalName, const QString& cloudDriveName)
{
    m_email = email.isEmpty() && vaultFileExists() ? m_vault->getEmail() : email;
    if (systemLocalName.isEmpty() && vaultFileExists()) {
        const QString info = m_vault->getCloudDriveInfo();
        if (CloudDriveInfo::parses(info)) {
            m_systemLocalName = CloudDriveInfo::valueByName(info, CloudDriveInfo::kSystemLocalName);
            m_cloudDriveName = CloudDriveInfo::valueByName(info, CloudDriveInfo::kCloudDriveName);
        }
    } else {
        m_systemLocalName = systemLocalName;
        m_cloudDriveName = cloudDriveName;
    }
    m_objectName = makeObjectName(m_email);
    if (driveEnabled()) {
        m_client = new KAZOSS(m_systemLocalName);
        connect(m_client, &CloudDriveBase::operationProgress, this, &QVLSync::_operationProgress);
    }
}

QString QVLSync::makeObjectName(const QString& email)
{
    // The address's UTF-8 bytes, lower-cased byte by byte as Latin-1, so that
    // addresses differing in case share one object.
    const QByteArray lowered = QString::fromLatin1(email.toUtf8()).toLower().toLatin1();
    return SystemUtils::Md5Hex(SystemUtils::Md5HexBytes(lowered) + SystemUtils::Md5Hex(kObjectSalt));
}

bool QVLSync::vaultFileExists() const
{
    // Opening a connection on a missing vault would leave an empty file in
    // its place; a computer without a vault has nothing local to read.
    return SystemUtils::FileExists(m_vault->dataFilePath());
}

bool QVLSync::driveEnabled() const
{
    return m_cloudDriveName.toLower() == kDriveName;
}

void QVLSync::_operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal)
{
    emit onOperProgress(type, bytesCurrent, bytesTotal);
}

bool QVLSync::getMetaData(MetaData& meta)
{
    if (!m_client) {
        return false;
    }
    bool foreign = m_systemLocalName.toLower() == QLatin1String("zh-cn");
    m_client->setHostIsForeign(foreign);
    m_client->GetObjectMetaInfoFromSvr(m_objectName, meta);
    const int first = m_client->getOperResult();
    if (first != CloudDriveBase::kOperOk && first != CloudDriveBase::kOperCancelled) {
        foreign = !foreign;
        m_client->setHostIsForeign(foreign);
        m_client->GetObjectMetaInfoFromSvr(m_objectName, meta);
    }
    return m_client->getOperResult() == CloudDriveBase::kOperOk;
}

void QVLSync::setCancellable(bool on)
{
    if (m_client) {
        m_client->setCancellable(on);
    }
}

void QVLSync::cancel()
{
    if (m_client) {
        m_client->cancelOperation();
    }
}

CloudSettings QVLSync::storeSettings() const
{
    const bool foreign = m_client ? m_client->hostIsForeign() : m_systemLocalName.toLower() == QLatin1String("zh-cn");
    return CloudSettings::read(foreign);
}

int QVLSync::lastOperResult() const
{
    return m_client ? m_client->getOperResult() : int(CloudDriveBase::kOperNotConfigured);
}

int QVLSync::localCounter()
{
    return CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kCounter).toInt();
}

int QVLSync::VerifyWhickDataFileIsNewer()
{
    m_verifyResult = kNothingToDo;
    if (!m_client) {
        return m_verifyResult;
    }
    m_bothChanged = false;
    const bool haveVault = vaultFileExists();
    emit onOperProgress(kProgressVerifyStart, -1, -1);
    if (haveVault && QFile::exists(QVLSyncFiles::journalPath(m_vault->dataFilePath()))) {
        finishInterruptedMerge();
    } else if (haveVault) {
        dropMergeFiles(); // what a merge stopped before its journal left
    }
    const int local = haveVault ? localCounter() : 0;

    double remoteVersion = 0.0;
    if (driveEnabled()) {
        MetaData meta;
        getMetaData(meta);
        m_counter = meta.get_User_MetaData_KeyValue(kMetaLastCount, QStringLiteral("0")).toInt();
        m_remoteLastModified = meta.get_User_MetaData_KeyValue(kMetaLastModified, QString()).toLongLong();
        const QString remoteLanguage = meta.get_User_MetaData_KeyValue(kMetaLastLanguage, QString());
        remoteVersion = meta.get_User_MetaData_KeyValue(kMetaVersion, QStringLiteral("0.0")).toDouble();
        if (!remoteLanguage.isEmpty() && remoteLanguage.toLower() != m_systemLocalName.toLower()) {
            m_systemLocalName = remoteLanguage;
        }
        m_counterFromCloud = true;
    }

    const int result = m_client->getOperResult();
    if (result != CloudDriveBase::kOperOk) {
        m_verifyResult = result >= 400 ? kLocalNewer : kNothingToDo;
        return m_verifyResult;
    }
    if (remoteVersion != 0.0 && remoteVersion > kVaultFormatVersion) {
        m_verifyResult = kCloudFormatTooNew;
        return m_verifyResult;
    }
    const QString localTimeText = haveVault ? m_vault->getLastModifyTime() : QString();
    if (m_counter > local) {
        m_verifyResult = kCloudNewer;
    } else if (m_counter < local) {
        m_verifyResult = kLocalNewer;
    } else {
        const qulonglong localTime = localTimeText.toULongLong();
        const bool localLater = m_remoteLastModified < 0 ? true : localTime > qulonglong(m_remoteLastModified);
        m_verifyResult = localLater ? kLocalNewer : kNothingToDo;
    }

    if (haveVault) {
        int baseCounter = 0;
        bool localChanged = false;
        if (readBase(&baseCounter, &localChanged)) {
            m_bothChanged = localChanged && m_counter > baseCounter;
        } else if (m_verifyResult == kNothingToDo && m_counter == local
                   && localTimeText == QString::number(m_remoteLastModified)) {
            // The vault is the cloud copy (same counter, same time) and no
            // base was kept yet (a vault synced before bases were kept).
            saveBase(SystemUtils::FileMd5(m_vault->dataFilePath()));
        }
    }
    return m_verifyResult;
}

QString QVLSync::baseFilePath() const
{
    return QVLSyncFiles::basePath(m_vault->dataFilePath());
}

QString QVLSync::fileKey() const
{
    // A protected vault's base and cloud copies are under its own file key.
    const std::unique_ptr<QVLFileKey> key = m_vault->fileKeyCopy();
    return QVLConnection::keyText(key.get());
}

void QVLSync::saveBase(const QString& expectedMd5)
{
    const QString base = baseFilePath();
    if (expectedMd5.isEmpty() || !QVLSyncFiles::copyPrivate(m_vault->dataFilePath(), base)
        || SystemUtils::FileMd5(base) != expectedMd5) {
        // A base that is not what was synced would make a merge take this
        // vault's changes for the other side's: better none.
        KAZ_LOG_DEBUG("the synced vault could not be kept as the base copy");
        QFile::remove(base);
    }
}

bool QVLSync::readBase(int* baseCounter, bool* localChanged)
{
    QVLVaultImage::Account base;
    if (!QVLVaultImage::readAccount(baseFilePath(), fileKey(), &base)
        || base.email.toLower() != m_vault->getEmail().toLower()) {
        return false;
    }
    *baseCounter = base.counter();
    // Every change stamps LastModifyTime; one within the second of the sync
    // shows only in the file's bytes.
    *localChanged = m_vault->getLastModifyTime() != base.lastModifyTime
        || SystemUtils::FileMd5(m_vault->dataFilePath()) != SystemUtils::FileMd5(baseFilePath());
    return true;
}

bool QVLSync::replaceVaultFile(const QString& downloaded, std::unique_ptr<QVLFileKey> key)
{
    const QString vaultPath = m_vault->dataFilePath();
    m_vault->closeDatabase();
    // The rename swaps the file in one step: the old vault stays in place
    // until the new one is there, and stays when the rename fails. The new
    // vault is the user's only, and the folder is synced after the rename.
    const bool renamed = PrivateFiles::replaceFile(downloaded, vaultPath);
    if (!renamed) {
        KAZ_LOG_DEBUG("downloaded vault could not take the vault's place");
        QFile::remove(downloaded);
    } else {
        // The vault opens the new file under the key it was checked with.
        m_vault->setFileKey(std::move(key));
    }
    if (vaultFileExists()) {
        m_vault->openDatabase();
    }
    return renamed;
}

std::unique_ptr<QVLFileKey> QVLSync::keyForDownload(const QString& downloaded, bool* opens)
{
    *opens = true;
    if (QVLData::testDataFile(downloaded)) {
        return nullptr;
    }
    // The copy of a protected vault: the key in use (the same password on
    // both sides), else the key of the password given for the download.
    std::unique_ptr<QVLFileKey> key = m_vault->fileKeyCopy();
    if (key && QVLConnection::testDataFile(downloaded, key.get())) {
        return key;
    }
    if (!m_downloadPassword.isEmpty() && QVLData::fileKind(downloaded) == QVLData::FileKind::Protected) {
        key = QVLFileKey::deriveWaiting(m_email, m_downloadPassword);
        if (key && QVLConnection::testDataFile(downloaded, key.get())) {
            return key;
        }
    }
    *opens = false;
    return nullptr;
}

bool QVLSync::DownloadQVLDataFromSvr()
{
    m_downloadResult = false;
    m_downloadNeedsPassword = false;
    if (!driveEnabled() || !m_client) {
        return m_downloadResult;
    }
    const QString temp = m_vault->dataFilePath() + kTempSuffix;
    MetaData meta;
    m_client->GetFileObjectFromSvr(m_objectName, temp, meta);
    if (m_client->getOperResult() != CloudDriveBase::kOperOk) {
        return m_downloadResult;
    }
    const QString expected = meta.get_User_MetaData_KeyValue(kMetaLastMd5, QString()).toLower();
    if (expected.isEmpty() || SystemUtils::FileMd5(temp).toLower() != expected) {
        KAZ_LOG_DEBUG("downloaded vault fails its MD5 check");
        QFile::remove(temp);
        return m_downloadResult;
    }
    // A file that matches its recorded MD5 but does not open as a vault
    // would still cost the user the local one: a standard copy must open
    // under the vault key, a protected one under its file key.
    bool opens = false;
    std::unique_ptr<QVLFileKey> key = keyForDownload(temp, &opens);
    if (!opens) {
        KAZ_LOG_DEBUG("downloaded file does not open as a vault");
        m_downloadNeedsPassword = QVLData::fileKind(temp) == QVLData::FileKind::Protected;
        QFile::remove(temp);
        return m_downloadResult;
    }
    m_downloadResult = replaceVaultFile(temp, std::move(key));
    if (m_downloadResult) {
        m_vault->reloadPasswordKey();
        saveBase(expected);
    }
    return m_downloadResult;
}

bool QVLSync::UploadQVLDataToSvr()
{
    m_uploadResult = false;
    if (!driveEnabled() || !m_client) {
        return m_uploadResult;
    }
    emit onOperProgress(kProgressUploadStart, -1, -1);
    if (!vaultFileExists()) {
        return m_uploadResult;
    }

    // Without a verify on this object, count on from the vault's own counter.
    if (!m_counterFromCloud) {
        m_counter = localCounter();
    }
    if (m_counter == INT_MAX) {
        return m_uploadResult;
    }
    m_counter += 1;
    if (!m_vault->setCloudDriveInfoValue(CloudDriveInfo::kCounter, QString::number(m_counter))) {
        KAZ_LOG_DEBUG("counter could not be stored in the vault");
        return m_uploadResult;
    }
    if (m_compressor) {
        m_compressor();
    }

    const QString vaultPath = m_vault->dataFilePath();
    const QString md5 = SystemUtils::FileMd5(vaultPath);
    m_uploadResult = putVaultFile(vaultPath, m_vault->getLastModifyTime(), m_counter, md5);
    if (m_uploadResult) {
        saveBase(md5);
        m_bothChanged = false;
    }
    return m_uploadResult;
}

bool QVLSync::putVaultFile(const QString& path, const QString& lastModified, int counter, const QString& md5)
{
    m_client->ClearUserMetaData();
    m_client->set_User_MetaData_KeyValue(kMetaLastModified, lastModified);
    m_client->set_User_MetaData_KeyValue(kMetaLastCount, QString::number(counter));
    m_client->set_User_MetaData_KeyValue(kMetaLastLanguage, m_systemLocalName.toLower());
    m_client->set_User_MetaData_KeyValue(kMetaLastMd5, md5);
    if (m_vault->isProtected()) {
        // Nothing here lets a guess be checked faster than a key derivation.
        m_client->set_User_MetaData_KeyValue(kMetaMobile, m_vault->cloudVerifier());
        m_client->set_User_MetaData_KeyValue(kMetaMobileBc, m_vault->getLastCloudVerifier());
        m_client->set_User_MetaData_KeyValue(kMetaProtect, QStringLiteral("1"));
    } else {
        m_client->set_User_MetaData_KeyValue(kMetaMobile, m_vault->getVerifyCode());
        m_client->set_User_MetaData_KeyValue(kMetaMobileBc, m_vault->getLastVerifyCode());
    }
    m_client->set_User_MetaData_KeyValue(kMetaVersion, QString::number(kVaultFormatVersion, 'f', 6));
    m_client->PutFileObjectToSvr(m_objectName, path);
    return m_client->getOperResult() == CloudDriveBase::kOperOk;
}

void QVLSync::step(const char* name)
{
    if (m_stepHook) {
        m_stepHook(QLatin1String(name));
    }
}

void QVLSync::dropMergeFiles()
{
    const QString vaultPath = m_vault->dataFilePath();
    QFile::remove(QVLSyncFiles::mergedPath(vaultPath));
    QFile::remove(QVLSyncFiles::journalPath(vaultPath));
    QFile::remove(QVLSyncFiles::cloudPath(vaultPath));
}

int QVLSync::MergeQVLDataWithSvr()
{
    m_mergeResult = kMergeFailed;
    m_mergeReport = QVLMergeReport();
    if (!driveEnabled() || !m_client || !vaultFileExists()) {
        return m_mergeResult;
    }
    emit onOperProgress(kProgressMergeStart, -1, -1);
    step("start");
    const QString vaultPath = m_vault->dataFilePath();
    if (QFile::exists(QVLSyncFiles::journalPath(vaultPath))) {
        finishInterruptedMerge();
        if (QFile::exists(QVLSyncFiles::journalPath(vaultPath))) {
            return m_mergeResult; // the cloud cannot be asked how far that one got
        }
    }
    dropMergeFiles();

    // The cloud copy, checked as a download is.
    MetaData meta;
    if (!getMetaData(meta)) {
        m_mergeResult = m_client->getOperResult() == kNotFound ? kMergeNoCloudCopy : kMergeFailed;
        return m_mergeResult;
    }
    const double version = meta.get_User_MetaData_KeyValue(kMetaVersion, QStringLiteral("0.0")).toDouble();
    if (version != 0.0 && version > kVaultFormatVersion) {
        m_mergeResult = kMergeCloudFormatTooNew;
        return m_mergeResult;
    }
    const QString cloudFile = QVLSyncFiles::cloudPath(vaultPath);
    m_client->GetFileObjectFromSvr(m_objectName, cloudFile, meta);
    const QString cloudMd5 = meta.get_User_MetaData_KeyValue(kMetaLastMd5, QString()).toLower();
    if (m_client->getOperResult() != CloudDriveBase::kOperOk || cloudMd5.isEmpty()
        || SystemUtils::FileMd5(cloudFile) != cloudMd5) {
        KAZ_LOG_DEBUG("the cloud copy to merge with did not arrive whole");
        QFile::remove(cloudFile);
        m_mergeResult = m_client->getOperResult() == kNotFound ? kMergeNoCloudCopy : kMergeFailed;
        return m_mergeResult;
    }
    step("downloaded");

    // The merge, written beside the vault and checked there.
    const QString mergedFile = QVLSyncFiles::mergedPath(vaultPath);
    const QString localMd5 = SystemUtils::FileMd5(vaultPath);
    QVLVaultImage::Account result;
    if (!m_vault->isProtected() && meta.get_User_MetaData_KeyValue(kMetaProtect, QString()) == QLatin1String("1")
        && QVLData::fileKind(cloudFile) == QVLData::FileKind::Protected) {
        // Merged into this standard vault, the other computer's protection would be gone.
        QFile::remove(cloudFile);
        m_mergeResult = kMergeProtectionDiffers;
        return m_mergeResult;
    }
    QVLVaultMerge::Result merged
        = QVLVaultMerge::mergeFiles(baseFilePath(), vaultPath, cloudFile, mergedFile, fileKey(), &m_mergeReport,
                                    &result, cloudKeyForMerge(cloudFile));
    if (merged == QVLVaultMerge::kCloudUnreadable && cloudUnderOtherPassword(cloudFile, meta)) {
        merged = QVLVaultMerge::kPasswordDiffers;
    }
    QFile::remove(cloudFile);
    if (merged != QVLVaultMerge::kMerged) {
        KAZ_LOG_DEBUG("the merge was not written");
        m_mergeResult = merged == QVLVaultMerge::kPasswordDiffers ? kMergePasswordDiffers
            : merged == QVLVaultMerge::kCloudUnreadable           ? kMergeCloudUnreadable
                                                                  : kMergeFailed;
        return m_mergeResult;
    }
    if (SystemUtils::FileMd5(vaultPath) != localMd5) {
        dropMergeFiles();
        m_mergeResult = kMergeVaultChanged;
        return m_mergeResult;
    }
    step("merged");

    // From here on the journal lets a later run finish what this one began.
    const QString mergedMd5 = SystemUtils::FileMd5(mergedFile);
    const QJsonObject journal { { kJournalLocal, localMd5 },
                                { kJournalCloud, cloudMd5 },
                                { kJournalMerged, mergedMd5 } };
    if (!QVLSyncFiles::writePrivate(QVLSyncFiles::journalPath(vaultPath),
                                    QJsonDocument(journal).toJson(QJsonDocument::Compact))) {
        dropMergeFiles();
        return m_mergeResult;
    }
    step("journal");

    emit onOperProgress(kProgressUploadStart, -1, -1);
    if (!putVaultFile(mergedFile, result.lastModifyTime, result.counter(), mergedMd5)) {
        KAZ_LOG_DEBUG("the merged vault could not be uploaded");
        dropMergeFiles();
        return m_mergeResult;
    }
    step("uploaded");

    if (!commitMerged(localMd5, mergedMd5)) {
        m_mergeResult = kMergeVaultChanged;
        return m_mergeResult;
    }
    m_counter = result.counter();
    m_counterFromCloud = true;
    m_remoteLastModified = result.lastModifyTime.toLongLong();
    m_verifyResult = kNothingToDo;
    m_bothChanged = false;
    m_mergeResult = kMergeDone;
    step("done");
    return m_mergeResult;
}

bool QVLSync::cloudUnderOtherPassword(const QString& cloudFile, const MetaData& meta) const
{
    // The file key comes from the e-mail address (the object's name) and
    // the master password: a protected copy of this account that the key in
    // use does not open was made under another master password, unless its
    // metadata names the key in use (then the copy is damaged).
    if (!m_vault->isProtected() || meta.get_User_MetaData_KeyValue(kMetaProtect, QString()) != QLatin1String("1")
        || QVLData::fileKind(cloudFile) != QVLData::FileKind::Protected) {
        return false;
    }
    const QString verifier = meta.get_User_MetaData_KeyValue(kMetaMobile, QString()).toLower();
    return verifier != m_vault->cloudVerifier().toLower();
}

QString QVLSync::cloudKeyForMerge(const QString& cloudFile) const
{
    // This vault was protected since the other computer last uploaded: the
    // merge is protected like it, and uploaded so.
    if (m_vault->isProtected() && QVLData::testDataFile(cloudFile)) {
        return QVLConnection::keyText(nullptr);
    }
    return fileKey();
}

bool QVLSync::commitMerged(const QString& localMd5, const QString& mergedMd5)
{
    const QString vaultPath = m_vault->dataFilePath();
    const QString mergedFile = QVLSyncFiles::mergedPath(vaultPath);
    // Written meanwhile (or replaced): the merge would drop that change.
    // The cloud copy holds the merge; the next merge takes it from there.
    if (SystemUtils::FileMd5(vaultPath) != localMd5) {
        KAZ_LOG_DEBUG("the vault changed during the merge; the merge is left to the next one");
        dropMergeFiles();
        return false;
    }
    m_vault->closeDatabase();
    const bool moved = QVLFiles::moveOver(mergedFile, vaultPath);
    if (vaultFileExists()) {
        m_vault->openDatabase();
    }
    if (!moved) {
        dropMergeFiles();
        return false;
    }
    m_vault->reloadPasswordKey();
    step("replaced");
    // The base follows the vault, never the other way round: a base newer
    // than the vault would make the vault's older state look like changes.
    saveBase(mergedMd5);
    dropMergeFiles();
    return true;
}

void QVLSync::finishInterruptedMerge()
{
    const QString vaultPath = m_vault->dataFilePath();
    const QString mergedFile = QVLSyncFiles::mergedPath(vaultPath);
    QFile file(QVLSyncFiles::journalPath(vaultPath));
    const QJsonObject journal
        = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.read(4096)).object() : QJsonObject();
    file.close();
    const QString localMd5 = journal.value(kJournalLocal).toString();
    const QString cloudMd5 = journal.value(kJournalCloud).toString();
    const QString mergedMd5 = journal.value(kJournalMerged).toString();
    const QString vaultMd5 = SystemUtils::FileMd5(vaultPath);
    if (!mergedMd5.isEmpty() && vaultMd5 == mergedMd5) {
        // The merged vault took the vault's place; only the base is missing.
        if (SystemUtils::FileMd5(baseFilePath()) != mergedMd5) {
            saveBase(mergedMd5);
        }
        dropMergeFiles();
        return;
    }
    if (localMd5.isEmpty() || vaultMd5 != localMd5 || SystemUtils::FileMd5(mergedFile) != mergedMd5) {
        // The vault changed since, or the merge is not whole: start over.
        dropMergeFiles();
        return;
    }
    MetaData meta;
    if (!getMetaData(meta)) {
        return; // the cloud cannot say how far the merge got: ask again later
    }
    const QString current = meta.get_User_MetaData_KeyValue(kMetaLastMd5, QString()).toLower();
    if (current == mergedMd5) {
        KAZ_LOG_DEBUG("finishing a merge whose upload landed");
        commitMerged(localMd5, mergedMd5);
        return;
    }
    if (current == cloudMd5) {
        // The upload did not land (or not whole): it is done again.
        QVLVaultImage::Account result;
        if (QVLVaultImage::readAccount(mergedFile, fileKey(), &result)
            && putVaultFile(mergedFile, result.lastModifyTime, result.counter(), mergedMd5)) {
            KAZ_LOG_DEBUG("finished a merge whose upload had not landed");
            commitMerged(localMd5, mergedMd5);
        }
        return;
    }
    // The cloud copy changed since: the next merge starts from it.
    dropMergeFiles();
}

int QVLSync::checkUserPSWFromServer(const QString& strEmail, const QString& strPSW)
{
    QVLSync sync(strEmail, SystemUtils::GetLocaleName(0), kDriveName);
    MetaData meta;
    if (!sync.getMetaData(meta)) {
        return -1;
    }
    QString code;
    if (meta.get_User_MetaData_KeyValue(kMetaProtect, QString()) == QLatin1String("1")) {
        const std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(strEmail, strPSW);
        if (!key) {
            return -1;
        }
        code = key->cloudVerifier();
    } else {
        code = QVLData::makeVerifyCode(strEmail, strPSW).toLower();
    }
    // An empty value on the cloud (no previous password) matches nothing.
    const QString current = meta.get_User_MetaData_KeyValue(kMetaMobile, QString()).toLower();
    const QString previous = meta.get_User_MetaData_KeyValue(kMetaMobileBc, QString()).toLower();
    if (!current.isEmpty() && code == current) {
        return 0;
    }
    if (!previous.isEmpty() && code == previous) {
        return 1;
    }
    return -1;
}
