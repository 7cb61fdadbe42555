// The sync engine with a real vault against the real local S3 server (and the
// folder store for the main path): verdicts, upload, download with its MD5
// check, progress and the cloud password check.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveBase.h"
#include "sync/CloudDriveInfo.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/QVLSync.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

const QString kPassword = QStringLiteral("correct horse");
const QString kLocale = QStringLiteral("en-US");

int mode(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TestQVLSync : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void objectName();
    void cloudDriveInfoValue_data();
    void cloudDriveInfoValue();
    void uploadThenVerify_data();
    void uploadThenVerify();
    void verdicts_data();
    void verdicts();
    void missingObjectGivesLocalNewer();
    void unreachableStoreGivesNothingToDo();
    void hostSelectionFallsBackAndStays();
    void otherDriveHasNoClient();
    void progressReports();
    void downloadReplacesVault_data();
    void downloadReplacesVault();
    void badDownloadLeavesVault_data();
    void badDownloadLeavesVault();
    void passwordCheck();
    void missingVaultStaysMissing();
    void protectedVaultInTheCloud();

private:
    // Replaces the cloud copy's metadata (and, when given, its bytes).
    void rewriteCloud(const QMap<QString, QString>& changes, const QByteArray& bytes = QByteArray(),
                      const QStringList& removed = QStringList());
    std::unique_ptr<QVLSync> makeSync()
    {
        return std::make_unique<QVLSync>(m_email, kLocale, "AliYuncs", m_vault.get());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The store of the "folder" rows, inside m_dir.
    QString m_cloudFolder;
    std::unique_ptr<QVLData> m_vault;
    QString m_email;
};

void TestQVLSync::init()
{
    TestS3::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_cloudFolder = m_dir->filePath(QStringLiteral("cloud"));
    m_email = TestVault::uniqueEmail();
    m_vault = std::make_unique<QVLData>(m_dir->filePath(QStringLiteral("Data.qvld")), QStringLiteral("SyncTestVault"));
    QVERIFY(TestVault::create(*m_vault, {}, m_email, kPassword));
}

void TestQVLSync::cleanup()
{
    m_vault.reset();
    m_dir.reset();
}

void TestQVLSync::rewriteCloud(const QMap<QString, QString>& changes, const QByteArray& bytes,
                               const QStringList& removed)
{
    const QString name = QVLSync::makeObjectName(m_email);
    KAZOSS client(kLocale);
    const QString copy = m_dir->filePath(QStringLiteral("cloud-copy"));
    MetaData meta;
    client.GetFileObjectFromSvr(name, copy, meta);
    QCOMPARE(client.getOperResult(), 0);
    if (!bytes.isEmpty()) {
        QVERIFY(writeFile(copy, bytes));
    }
    client.ClearUserMetaData();
    QMap<QString, QString> values = meta.values();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        values.insert(it.key(), it.value());
    }
    for (const QString& key : removed) {
        values.remove(key);
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        client.set_User_MetaData_KeyValue(it.key(), it.value());
    }
    client.PutFileObjectToSvr(name, copy);
    QCOMPARE(client.getOperResult(), 0);
}

void TestQVLSync::objectName()
{
    const QString name = QVLSync::makeObjectName(QStringLiteral("Someone@Example.COM"));
    QCOMPARE(name.size(), 32);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(name).hasMatch());
    QCOMPARE(QVLSync::makeObjectName(QStringLiteral("someone@example.com")), name);
    QVERIFY(QVLSync::makeObjectName(QStringLiteral("someone2@example.com")) != name);
    QCOMPARE(name,
             SystemUtils::Md5Hex(SystemUtils::Md5Hex(QStringLiteral("someone@example.com"))
                                 + SystemUtils::Md5Hex(QVLSync::kObjectSalt)));
    QCOMPARE(QVLSync::kObjectSalt.size(), 12);
}

void TestQVLSync::cloudDriveInfoValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QString info
        = QStringLiteral("{\"Counter\":\"7\",\"SystemLocalName\":\"zh-CN\",\"CloudDriveName\":\"AliYuncs\"}");
    QTest::newRow("counter") << info << "Counter"
                             << "7";
    QTest::newRow("drive name") << info << "CloudDriveName"
                                << "AliYuncs";
    QTest::newRow("key is exact") << info << "counter"
                                  << "";
    QTest::newRow("missing key") << info << "Other"
                                 << "";
    QTest::newRow("not JSON") << QStringLiteral("{\"Counter\":") << "Counter"
                              << "";
    QTest::newRow("not an object") << QStringLiteral("[\"Counter\"]") << "Counter"
                                   << "";
    QTest::newRow("nested value") << QStringLiteral("{\"Counter\":{\"a\":1}}") << "Counter"
                                  << "";
}

void TestQVLSync::cloudDriveInfoValue()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CloudDriveInfo::valueByName(text, name), expected);
}

void TestQVLSync::uploadThenVerify_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("s3") << QStringLiteral("s3");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestQVLSync::uploadThenVerify()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, m_cloudFolder);

    auto sync = makeSync();
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer)); // no cloud copy yet
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kCounter), QStringLiteral("1"));

    // The cloud copy carries the counter, time, file MD5 and verify code.
    KAZOSS client(kLocale);
    MetaData meta;
    client.GetObjectMetaInfoFromSvr(sync->objectName(), meta);
    QCOMPARE(client.getOperResult(), 0);
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastCount, QString()), QStringLiteral("1"));
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastModified, QString()), m_vault->getLastModifyTime());
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastMd5, QString()),
             SystemUtils::FileMd5(m_vault->dataFilePath()));
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaLastLanguage, QString()), QStringLiteral("en-us"));
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaMobile, QString()), m_vault->getVerifyCode());
    QCOMPARE(meta.get_User_MetaData_KeyValue(QVLSync::kMetaVersion, QString()), QStringLiteral("1.000000"));

    QCOMPARE(makeSync()->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));

    // A copy uploaded from another locale moves this object to that locale.
    QVLSync other(m_email, QStringLiteral("de-DE"), QStringLiteral("aliyuncs"), m_vault.get());
    QCOMPARE(other.VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QCOMPARE(other.systemLocalName(), QStringLiteral("en-us"));

    // A second upload counts on from what verify read.
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kCounter), QStringLiteral("2"));
    QCOMPARE(makeSync()->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
}

void TestQVLSync::verdicts_data()
{
    QTest::addColumn<QString>("cloudCount"); // "" keeps the uploaded one (1)
    QTest::addColumn<QString>("cloudVersion"); // "" keeps 1.000000, "-" removes it
    QTest::addColumn<int>("cloudTimeShift");
    QTest::addColumn<int>("localTimeShift");
    QTest::addColumn<int>("expected");

    QTest::newRow("just uploaded") << ""
                                   << "" << 0 << 0 << int(QVLSync::kNothingToDo);
    QTest::newRow("local change afterwards") << ""
                                             << "" << 0 << 100 << int(QVLSync::kLocalNewer);
    QTest::newRow("cloud counter raised elsewhere") << "2"
                                                    << "" << 0 << 0 << int(QVLSync::kCloudNewer);
    QTest::newRow("cloud counter raised, local change too") << "2"
                                                            << "" << 0 << 100 << int(QVLSync::kCloudNewer);
    QTest::newRow("cloud counter below local") << "0"
                                               << "" << 0 << 0 << int(QVLSync::kLocalNewer);
    QTest::newRow("equal counters, cloud time later") << ""
                                                      << "" << 100 << 0 << int(QVLSync::kNothingToDo);
    QTest::newRow("cloud format 2.0") << ""
                                      << "2.0" << 0 << 0 << int(QVLSync::kCloudFormatTooNew);
    QTest::newRow("cloud format 2.0, cloud counter lower") << "0"
                                                           << "2.0" << 0 << 0 << int(QVLSync::kCloudFormatTooNew);
    QTest::newRow("no version recorded") << ""
                                         << "-" << 0 << 0 << int(QVLSync::kNothingToDo);
    QTest::newRow("unreadable counter counts as 0") << "lots"
                                                    << "" << 0 << 0 << int(QVLSync::kLocalNewer);
}

void TestQVLSync::verdicts()
{
    QFETCH(QString, cloudCount);
    QFETCH(QString, cloudVersion);
    QFETCH(int, cloudTimeShift);
    QFETCH(int, localTimeShift);
    QFETCH(int, expected);
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));

    QVERIFY(makeSync()->UploadQVLDataToSvr());
    const qint64 uploadedTime = m_vault->getLastModifyTime().toLongLong();
    QMap<QString, QString> changes;
    QStringList removed;
    if (!cloudCount.isEmpty()) {
        changes.insert(QVLSync::kMetaLastCount, cloudCount);
    }
    if (cloudVersion == QLatin1String("-")) {
        removed << QVLSync::kMetaVersion;
    } else if (!cloudVersion.isEmpty()) {
        changes.insert(QVLSync::kMetaVersion, cloudVersion);
    }
    if (cloudTimeShift != 0) {
        changes.insert(QVLSync::kMetaLastModified, QString::number(uploadedTime + cloudTimeShift));
    }
    if (!changes.isEmpty() || !removed.isEmpty()) {
        rewriteCloud(changes, QByteArray(), removed);
    }
    if (localTimeShift != 0) {
        QVERIFY(m_vault->updateLastModifyTime(uint(uploadedTime + localTimeShift)));
    }
    QCOMPARE(makeSync()->VerifyWhickDataFileIsNewer(), expected);
}

void TestQVLSync::missingObjectGivesLocalNewer()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    auto sync = makeSync();
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
    QVERIFY(!sync->DownloadQVLDataFromSvr());
    QVERIFY(QVLData::testDataFile(m_vault->dataFilePath()));
}

void TestQVLSync::unreachableStoreGivesNothingToDo()
{
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, TestS3::unreachableEndpoint());
    AppSettings::setValue(SettingsKeys::kCloudForeignEndpoint, TestS3::unreachableEndpoint());
    auto sync = makeSync();
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QVERIFY(!sync->DownloadQVLDataFromSvr());
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), -1);
}

void TestQVLSync::hostSelectionFallsBackAndStays()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    // The home host is down; the foreign one answers, and later transfers
    // stay with it.
    const QString working = AppSettings::value(SettingsKeys::kCloudEndpoint).toString();
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, TestS3::unreachableEndpoint());
    AppSettings::setValue(SettingsKeys::kCloudForeignEndpoint, working);

    auto sync = makeSync(); // en-US: home host first
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
    QVERIFY(sync->client()->hostIsForeign());
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(makeSync()->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), 0);
}

void TestQVLSync::otherDriveHasNoClient()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    QVERIFY(m_vault->setCloudDriveInfoValue(CloudDriveInfo::kCloudDriveName, QStringLiteral("OtherDrive")));
    QVLSync sync(m_vault.get()); // e-mail, locale and drive from the vault
    QCOMPARE(sync.cloudDriveName(), QStringLiteral("OtherDrive"));
    QVERIFY(!sync.client());
    QSignalSpy progress(&sync, &QVLSync::onOperProgress);
    QCOMPARE(sync.VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QVERIFY(!sync.UploadQVLDataToSvr());
    QVERIFY(!sync.DownloadQVLDataFromSvr());
    QVERIFY(progress.isEmpty());
    QCOMPARE(CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kCounter), QStringLiteral("0"));

    // The default constructor takes the vault's values.
    QVERIFY(m_vault->setCloudDriveInfoValue(CloudDriveInfo::kCloudDriveName, QStringLiteral("AliYuncs")));
    QVLSync fromVault(m_vault.get());
    QVERIFY(fromVault.client());
    QCOMPARE(fromVault.objectName(), QVLSync::makeObjectName(m_email));
    QCOMPARE(fromVault.systemLocalName(),
             CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kSystemLocalName));
}

void TestQVLSync::progressReports()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    auto sync = makeSync();
    QSignalSpy progress(sync.get(), &QVLSync::onOperProgress);
    sync->VerifyWhickDataFileIsNewer();
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first(), (QVariantList { 3, qint64(-1), qint64(-1) }));

    progress.clear();
    QVERIFY(sync->UploadQVLDataToSvr());
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first(), (QVariantList { 4, qint64(-1), qint64(-1) }));
    const qint64 size = QFileInfo(m_vault->dataFilePath()).size();
    QCOMPARE(progress.last(), (QVariantList { int(CloudDriveBase::kProgressUpload), size, size }));

    progress.clear();
    QVERIFY(sync->DownloadQVLDataFromSvr());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), (QVariantList { int(CloudDriveBase::kProgressDownload), size, size }));
}

void TestQVLSync::downloadReplacesVault_data()
{
    uploadThenVerify_data();
}

void TestQVLSync::downloadReplacesVault()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, m_cloudFolder);
    // Under a permissive umask the downloaded vault is as private as the old one.
    const mode_t oldMask = ::umask(022);
    struct RestoreMask
    {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restoreMask { oldMask };
    QVERIFY(QFile::setPermissions(m_vault->dataFilePath(), QFile::ReadOwner | QFile::WriteOwner));

    QVERIFY(makeSync()->UploadQVLDataToSvr());
    const QByteArray uploaded = fileBytes(m_vault->dataFilePath());
    const QString uploadedTime = m_vault->getLastModifyTime();
    // A later local change: another label and a newer time.
    QVERIFY(m_vault->addNewLabel(QStringLiteral("Later")) > 0);
    QVERIFY(m_vault->updateLastModifyTime(uploadedTime.toUInt() + 50));
    QVERIFY(fileBytes(m_vault->dataFilePath()) != uploaded);

    auto sync = makeSync();
    QVERIFY(sync->DownloadQVLDataFromSvr());
    QCOMPARE(fileBytes(m_vault->dataFilePath()), uploaded);
    QCOMPARE(mode(m_vault->dataFilePath()), 0600);
    QVERIFY(!QFileInfo::exists(m_vault->dataFilePath() + QStringLiteral(".tmp")));
    // The connection works on the new file and the copies agree again.
    QCOMPARE(m_vault->getLastModifyTime(), uploadedTime);
    QVERIFY(!m_vault->getAllLabelsData().contains(QStringLiteral("Later")));
    QCOMPARE(makeSync()->VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
}

void TestQVLSync::badDownloadLeavesVault_data()
{
    QTest::addColumn<QByteArray>("cloudBytes"); // "" keeps the uploaded vault
    QTest::addColumn<QString>("recordedMd5"); // "keep", "none" or a value
    QTest::newRow("damaged object") << QByteArray("not the vault that was uploaded") << QStringLiteral("keep");
    QTest::newRow("no recorded MD5") << QByteArray() << QStringLiteral("none");
    QTest::newRow("recorded MD5 of another file") << QByteArray() << QStringLiteral("00112233445566778899aabbccddeeff");
    QTest::newRow("matching MD5 but no vault") << QByteArray("plain text posing as a vault")
                                               << SystemUtils::Md5Hex(QStringLiteral("plain text posing as a vault"));
}

void TestQVLSync::badDownloadLeavesVault()
{
    QFETCH(QByteArray, cloudBytes);
    QFETCH(QString, recordedMd5);
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));

    QVERIFY(makeSync()->UploadQVLDataToSvr());
    QVERIFY(m_vault->addNewLabel(QStringLiteral("Local only")) > 0);
    const QByteArray local = fileBytes(m_vault->dataFilePath());

    QMap<QString, QString> changes;
    QStringList removed;
    if (recordedMd5 == QLatin1String("none")) {
        removed << QVLSync::kMetaLastMd5;
    } else if (recordedMd5 != QLatin1String("keep")) {
        changes.insert(QVLSync::kMetaLastMd5, recordedMd5);
    }
    rewriteCloud(changes, cloudBytes, removed);

    auto sync = makeSync();
    QVERIFY(!sync->DownloadQVLDataFromSvr());
    QCOMPARE(fileBytes(m_vault->dataFilePath()), local);
    QVERIFY(!QFileInfo::exists(m_vault->dataFilePath() + QStringLiteral(".tmp")));
    QVERIFY(m_vault->getAllLabelsData().contains(QStringLiteral("Local only")));
}

void TestQVLSync::passwordCheck()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), -1); // nothing uploaded yet
    QVERIFY(makeSync()->UploadQVLDataToSvr());
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), 0);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email.toUpper(), kPassword), 0);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, QStringLiteral("wrong")), -1);

    // After a password change the old one is the "before" code.
    QVERIFY(m_vault->resetPassword(QStringLiteral("new password")));
    auto sync = makeSync();
    sync->VerifyWhickDataFileIsNewer();
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, QStringLiteral("new password")), 0);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), 1);
}

void TestQVLSync::missingVaultStaysMissing()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"), m_cloudFolder);
    QVERIFY(makeSync()->UploadQVLDataToSvr());
    const QString path = m_vault->dataFilePath();
    m_vault->closeDatabase();
    QVERIFY(QFile::remove(path));

    // A computer without a vault: the cloud copy is newer, nothing is
    // uploaded, and no empty vault file appears on the way.
    auto sync = makeSync();
    QCOMPARE(sync->VerifyWhickDataFileIsNewer(), int(QVLSync::kCloudNewer));
    QCOMPARE(sync->lastOperResult(), 0);
    QVERIFY(!sync->UploadQVLDataToSvr());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(sync->DownloadQVLDataFromSvr());
    QVERIFY(QVLData::testDataFile(path));
    QCOMPARE(m_vault->getEmail(), m_email);

    // Without a client the cloud was not asked.
    QVERIFY(m_vault->setCloudDriveInfoValue(CloudDriveInfo::kCloudDriveName, QStringLiteral("OtherDrive")));
    QVLSync none(m_vault.get());
    QCOMPARE(none.VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));
    QVERIFY(none.lastOperResult() != 0);
}

void TestQVLSync::protectedVaultInTheCloud()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("s3"));
    QVERIFY(m_vault->addNewLabel(QStringLiteral("Protected label")) > 0);
    QCOMPARE(m_vault->protectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(makeSync()->UploadQVLDataToSvr());

    // The cloud copy does not open under the vault key, and its metadata holds
    // nothing that checks a guess faster than a key derivation.
    const QString name = QVLSync::makeObjectName(m_email);
    const QString copy = m_dir->filePath(QStringLiteral("cloud-copy"));
    {
        KAZOSS client(kLocale);
        MetaData meta;
        client.GetFileObjectFromSvr(name, copy, meta);
        QCOMPARE(client.getOperResult(), 0);
        QVERIFY(!QVLData::testDataFile(copy));
        QCOMPARE(QVLData::fileKind(copy), QVLData::FileKind::Protected);
        const QMap<QString, QString> values = meta.values();
        QCOMPARE(values.value(QVLSync::kMetaProtect), QStringLiteral("1"));
        QCOMPARE(values.value(QVLSync::kMetaMobile), QVLFileKey::derive(m_email, kPassword)->cloudVerifier());
        const QString verifyCode = QVLData::makeVerifyCode(m_email, kPassword).toLower();
        for (const QString& value : values) {
            QVERIFY2(!value.toLower().contains(verifyCode), qPrintable(value));
        }
    }
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email.toUpper(), kPassword), 0);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, QStringLiteral("wrong")), -1);

    // After a password change the old password is the one before.
    const QString newPassword = QStringLiteral("new password for the cloud");
    QVERIFY(m_vault->resetPassword(newPassword));
    auto sync = makeSync();
    sync->VerifyWhickDataFileIsNewer();
    QVERIFY(sync->UploadQVLDataToSvr());
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, newPassword), 0);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, kPassword), 1);
    QCOMPARE(QVLSync::checkUserPSWFromServer(m_email, QStringLiteral("wrong")), -1);

    // Another computer without a vault: the copy opens only with the master
    // password it was made with, and nothing is left behind until then.
    const QString otherPath = m_dir->filePath(QStringLiteral("other/Data.qvld"));
    QVERIFY(QDir().mkpath(QFileInfo(otherPath).absolutePath()));
    QVLData other(otherPath, QStringLiteral("SyncTestOther"));
    QVLSync download(m_email, kLocale, "AliYuncs", &other);
    QVERIFY(!download.DownloadQVLDataFromSvr());
    QVERIFY(download.downloadNeedsPassword());
    QVERIFY(!QFileInfo::exists(otherPath));
    download.setDownloadPassword(kPassword);
    QVERIFY(!download.DownloadQVLDataFromSvr());
    QVERIFY(!QFileInfo::exists(otherPath));
    download.setDownloadPassword(newPassword);
    QVERIFY(download.DownloadQVLDataFromSvr());
    QVERIFY(!download.downloadNeedsPassword());
    QVERIFY(other.isProtected());
    QCOMPARE(other.getEmail(), m_email);
    QVERIFY(other.getAllLabelsData().contains(QStringLiteral("Protected label")));
    other.lock();
    QCOMPARE(other.unlock(m_email, newPassword), QVLData::UnlockResult::Unlocked);
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLSync)
#include "TestQVLSync.moc"
