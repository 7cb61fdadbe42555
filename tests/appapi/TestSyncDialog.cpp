// The sync dialog as the program shows it: the real syncdlg.html from ui.data
// in a real popup dialog, driven through its buttons, on the real sync engine
// and a real vault, against the folder store (always) and the local S3 server
// (when QUIVERLOCK_S3_ENDPOINT is set).
#include "appapi/QVLPageOpera.h"
#include "appapi/QVLSyncAdapterPageOpera.h"
#include "appapi/QVLSyncPageOpera.h"
#include "appapi/XPageOpera.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/KAZLog.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/QVLSync.h"
#include "util/DialogDriver.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestS3.h"
#include "util/TestVault.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("first master pw");
const QString kCloudPassword = QStringLiteral("cloud master pw");
const QString kLocale = QStringLiteral("en-US");
constexpr int kWaitMs = 15000;

// The page's own view of a running sync dialog.
struct SyncPage
{
    XPopupDialog* dialog;

    QVariant eval(const QString& script) const { return DialogDriver::eval(dialog, script); }
    // Not working and showing the outcome of leadKey.
    bool shows(const QString& leadKey) const
    {
        return eval(QStringLiteral("!document.getElementById('btnClose').disabled && "
                                   "document.getElementById('syncLead').textContent === QV.t('%1')")
                        .arg(leadKey))
            .toBool();
    }
    bool detailIs(const QString& key) const
    {
        return eval(QStringLiteral("document.getElementById('syncDetail').textContent === QV.t('%1')").arg(key))
            .toBool();
    }
    bool offered(const QString& buttonId) const
    {
        return !eval(QStringLiteral("document.getElementById('%1').classList.contains('hidden')").arg(buttonId))
                    .toBool();
    }
    void click(const QString& buttonId) const
    {
        eval(QStringLiteral("document.getElementById('%1').click()").arg(buttonId));
    }
    // Records every progress report the page's script receives from now on.
    void recordProgress() const
    {
        eval(QStringLiteral("window.qvTestProgress = []; if (!window.qvTestRecording) {"
                            " window.qvTestRecording = true;"
                            " xbxexternal.GetOperate('SyncObject').onOperProgress.connect("
                            "  function (t, c, n) { window.qvTestProgress.push([t, c, n]); }); } true"));
    }
    QJsonArray progress() const
    {
        return QJsonDocument::fromJson(
                   eval(QStringLiteral("JSON.stringify(window.qvTestProgress || [])")).toString().toUtf8())
            .array();
    }
};

// Runs steps on the next sync dialog to show, then closes it if the steps
// left it open (a failed check returns early from steps).
void driveNextDialog(std::function<void(const SyncPage&)> steps)
{
    DialogDriver::whenAnyDialog([steps](XPopupDialog* dialog) {
        QPointer<XPopupDialog> guard(dialog);
        steps(SyncPage { dialog });
        if (guard && guard->isVisible()) {
            guard->CloseWin(0);
        }
    });
}

QJsonArray startReport(int type)
{
    return QJsonArray { type, -1, -1 };
}

} // namespace

class TestSyncDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stores_data();
    void uploadThenVerifyThroughThePage_data() { stores_data(); }
    void uploadThenVerifyThroughThePage();
    void downloadFromTheLoginForm_data();
    void downloadFromTheLoginForm();
    void downloadOverLocalChangesAsksFirst_data();
    void downloadOverLocalChangesAsksFirst();
    void damagedCloudCopyLeavesTheVault();
    void bothChangedOffersMerge_data();
    void bothChangedOffersMerge();
    void syncTurnedOff();
    void unreachableCloudIsNotCalledUpToDate();
    void cancelStopsTheComparison();
    void cloudPasswordCheck_data() { stores_data(); }
    void cloudPasswordCheck();
    void cloudDriveInfoValue_data();
    void cloudDriveInfoValue();

private:
    // Another computer's vault for the same account, uploaded to the cloud.
    void uploadFromAnotherComputer(const QString& password, const QString& secretValue);
    QString vaultPath() const { return QVLData::instance().dataFilePath(); }
    QString logText() const
    {
        return QString::fromLocal8Bit(fileBytes(QString::fromLocal8Bit(KAZLog::instance().filePath())));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_email;
    QString m_secret;
};

void TestSyncDialog::initTestCase()
{
    QVERIFY(SystemUtils::RegisterUiData(AppConstants::kUiDataName));
}

void TestSyncDialog::init()
{
    TestVault::freshHome();
    TestS3::reset();
    // Debug logging on, so that the log can be searched for the secret.
    auto maker = AppSettings::openMaker();
    maker->clear();
    maker->setValue(SettingsKeys::logLevel(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), 3);
    maker->sync();
    KAZLog::instance().reconfigure();

    m_dir = std::make_unique<QTemporaryDir>();
    m_email = TestVault::uniqueEmail();
    // The local server does not check signatures, so the secret can be one
    // that nothing else contains.
    m_secret = QStringLiteral("secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(TestVault::create(QVLData::instance(), {}, m_email, kPassword));
}

void TestSyncDialog::cleanup()
{
    QVLData::instance().closeDatabase();
    m_dir.reset();
}

void TestSyncDialog::stores_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("s3") << QStringLiteral("s3");
}

void TestSyncDialog::uploadFromAnotherComputer(const QString& password, const QString& secretValue)
{
    QVLData other(m_dir->filePath(QStringLiteral("Other.qvld")), QStringLiteral("SyncDialogOther"));
    QVERIFY(TestVault::create(other,
                              { TestVault::record(QStringLiteral("Cloud record"),
                                                  { TestVault::field(QStringLiteral("Password"), secretValue) }) },
                              m_email, password));
    QVERIFY(other.addNewLabel(QStringLiteral("From the cloud")) > 0);
    QVLSync sync(m_email, kLocale, QStringLiteral("AliYuncs"), &other);
    QCOMPARE(sync.VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
    QVERIFY(sync.UploadQVLDataToSvr());
    other.closeDatabase();
    // Creating that vault took the process-wide record key; this computer's
    // vault has its own.
    QVERIFY(QVLData::instance().reloadPasswordKey());
}

void TestSyncDialog::uploadThenVerifyThroughThePage()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, QString(), m_secret.toLatin1());

    QVLSyncAdapterPageOpera adapter;
    QCOMPARE(adapter.objectName(), QStringLiteral("QVLSyncAdapter"));
    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QVERIFY(page.dialog->GetOperate(QStringLiteral("SyncObject")));
        QVERIFY(page.dialog->GetOperate(QStringLiteral("XPageOpera")));
        QVERIFY(page.dialog->url().endsWith(QStringLiteral("/syncdlg.html")));

        // Opening compares at once: nothing in the cloud yet.
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.localNewer")), kWaitMs);
        // It says where the copy goes: the folder, or the server and its bucket.
        const QString where = page.eval(QStringLiteral("document.getElementById('syncWhere').textContent")).toString();
        if (store == QLatin1String("folder")) {
            QVERIFY2(where.contains(
                         QDir::toNativeSeparators(SystemUtils::GetDocumentsDataPath() + QStringLiteral("cloud/"))),
                     qPrintable(where));
        } else {
            QVERIFY2(where.contains(QUrl(TestS3::endpoint()).host()), qPrintable(where));
            QVERIFY2(where.contains(CloudSettings::kDefaultBucket), qPrintable(where));
        }
        QVERIFY(page.offered(QStringLiteral("btnUpload")));
        QVERIFY(page.offered(QStringLiteral("btnDownload")));

        page.recordProgress();
        page.click(QStringLiteral("btnVerify"));
        QTRY_VERIFY_WITH_TIMEOUT(page.progress().size() >= 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.localNewer")), kWaitMs);
        QCOMPARE(page.progress().first().toArray(), startReport(QVLSync::kProgressVerifyStart));

        page.recordProgress();
        page.click(QStringLiteral("btnUpload"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.uploaded")), kWaitMs);
        const QJsonArray upload = page.progress();
        QVERIFY(upload.size() >= 2);
        QCOMPARE(upload.first().toArray(), startReport(QVLSync::kProgressUploadStart));
        const double size = QFileInfo(vaultPath()).size();
        QCOMPARE(upload.last().toArray(), (QJsonArray { int(CloudDriveBase::kProgressUpload), size, size }));
        // The page's own bar followed the byte counts to the end.
        QCOMPARE(page.eval(QStringLiteral("document.querySelector('#syncProgress > div').style.width")).toString(),
                 QStringLiteral("100%"));

        page.recordProgress();
        page.click(QStringLiteral("btnVerify"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.same")), kWaitMs);
        QCOMPARE(page.progress().first().toArray(), startReport(QVLSync::kProgressVerifyStart));
        QCOMPARE(page.eval(QStringLiteral("xbxexternal.GetOperate('SyncObject').VerifyWhickDataFileIsNewer()")).toInt(),
                 0);
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('btnClose').className")).toString(),
                 QStringLiteral("btn primary"));
        QVERIFY(!page.eval(QStringLiteral("document.documentElement.outerHTML")).toString().contains(m_secret));
        page.click(QStringLiteral("btnClose"));
    });
    adapter.ShowSyncDialog();
    QVERIFY(ran);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(CloudDriveInfo::getCloudDriveInfoValueByName(QVLData::instance(), CloudDriveInfo::kCounter),
             QStringLiteral("1"));
    QCOMPARE(QVLSync().VerifyWhickDataFileIsNewer(), int(QVLSync::kNothingToDo));

    // The secret key reached neither the log nor the page.
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral("upload")));
    QVERIFY(!log.contains(m_secret));
    QVERIFY(!fileBytes(AppSettings::open()->fileName()).contains(m_secret.toLatin1()));
}

void TestSyncDialog::downloadFromTheLoginForm_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("localVault");
    QTest::newRow("folder, vault with another password") << QStringLiteral("folder") << true;
    QTest::newRow("folder, no vault on this computer") << QStringLiteral("folder") << false;
    QTest::newRow("s3, vault with another password") << QStringLiteral("s3") << true;
    QTest::newRow("s3, no vault on this computer") << QStringLiteral("s3") << false;
}

void TestSyncDialog::downloadFromTheLoginForm()
{
    QFETCH(QString, store);
    QFETCH(bool, localVault);
    QUIVERLOCK_USE_STORE(store, QString(), m_secret.toLatin1());

    const QString secretValue = QStringLiteral("only in the cloud copy");
    uploadFromAnotherComputer(kCloudPassword, secretValue);
    const QByteArray cloudBytes = fileBytes(m_dir->filePath(QStringLiteral("Other.qvld")));
    QVERIFY(!cloudBytes.isEmpty());
    if (!localVault) {
        QVLData::instance().closeDatabase();
        QVERIFY(QFile::remove(vaultPath()));
        QVLPassword::instance().setKey(QString());
    }

    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QVERIFY(page.dialog->url().endsWith(QStringLiteral("/syncdlg.html#restart=false")));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.cloudNewer")), kWaitMs);
        QVERIFY(page.detailIs(QStringLiteral("sync.cloudNewerLogin")));
        // This form fetches the cloud copy; it never uploads.
        QVERIFY(!page.offered(QStringLiteral("btnUpload")));
        QVERIFY(page.offered(QStringLiteral("btnDownload")));
        // Comparing left a missing vault missing.
        QCOMPARE(QFileInfo::exists(vaultPath()), localVault);

        page.recordProgress();
        page.click(QStringLiteral("btnDownload"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.downloaded")), kWaitMs);
        QVERIFY(page.detailIs(QStringLiteral("sync.downloadedLogin")));
        QCOMPARE(page.progress().last().toArray(),
                 (QJsonArray { int(CloudDriveBase::kProgressDownload), double(cloudBytes.size()),
                               double(cloudBytes.size()) }));
        page.click(QStringLiteral("btnClose"));
    });
    XPageOpera opener;
    QVERIFY(opener.downloadDataFileFromCloud(m_email, QStringLiteral("not looked at")));
    QVERIFY(ran);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The cloud copy is the vault now, with its own password and record key.
    QCOMPARE(fileBytes(vaultPath()), cloudBytes);
    QVERIFY(!QFileInfo::exists(vaultPath() + QStringLiteral(".tmp")));
    QVLData& vault = QVLData::instance();
    QVERIFY(vault.getAllLabelsData().contains(QStringLiteral("From the cloud")));
    QVERIFY(vault.getAllPasswordData().contains(secretValue));
    QVERIFY(!vault.checkPassword(m_email, kPassword));
    QVERIFY(vault.checkPassword(m_email, kCloudPassword));
}

void TestSyncDialog::downloadOverLocalChangesAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel keeps the local vault") << QStringLiteral("btnCancel") << false;
    QTest::newRow("ok replaces it") << QStringLiteral("btnOk") << true;
}

void TestSyncDialog::downloadOverLocalChangesAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"));
    QVLData& vault = QVLData::instance();
    QVERIFY(QVLSync().UploadQVLDataToSvr());
    const uint uploaded = vault.getLastModifyTime().toUInt();
    QVERIFY(vault.addNewLabel(QStringLiteral("Made here later")) > 0);
    QVERIFY(vault.updateLastModifyTime(uploaded + 60));

    bool ran = false;
    bool asked = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.localNewer")), kWaitMs);
        DialogDriver::whenAnyDialog(
            [&](XPopupDialog* confirm) {
                asked = true;
                QTRY_VERIFY(DialogDriver::eval(confirm,
                                               QStringLiteral("document.getElementById('dlgMessage').textContent "
                                                              "=== QV.t('sync.downloadOverNewer')"))
                                .toBool());
                DialogDriver::eval(confirm, QStringLiteral("document.getElementById('%1').click()").arg(answer));
            },
            page.dialog);
        page.click(QStringLiteral("btnDownload")); // returns when the question has been answered
        QTRY_VERIFY_WITH_TIMEOUT(
            page.shows(replaced ? QStringLiteral("sync.downloaded") : QStringLiteral("sync.localNewer")), kWaitMs);
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
    QVERIFY(asked);
    QCOMPARE(vault.getAllLabelsData().contains(QStringLiteral("Made here later")), !replaced);
}

void TestSyncDialog::bothChangedOffersMerge_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("samePassword");
    QTest::newRow("folder") << QStringLiteral("folder") << true;
    QTest::newRow("s3") << QStringLiteral("s3") << true;
    QTest::newRow("folder, password changed on the other computer") << QStringLiteral("folder") << false;
}

void TestSyncDialog::bothChangedOffersMerge()
{
    QFETCH(QString, store);
    QFETCH(bool, samePassword);
    QUIVERLOCK_USE_STORE(store, QString(), m_secret.toLatin1());
    QVLData& vault = QVLData::instance();
    {
        QVLSync sync;
        QCOMPARE(sync.VerifyWhickDataFileIsNewer(), int(QVLSync::kLocalNewer));
        QVERIFY(sync.UploadQVLDataToSvr());
    }
    // The other computer starts from the same vault, changes it and uploads.
    vault.closeDatabase();
    const QString otherPath = m_dir->filePath(QStringLiteral("Other.qvld"));
    QVERIFY(QFile::copy(vaultPath(), otherPath));
    {
        QVLData other(otherPath, QStringLiteral("SyncDialogOther"));
        QVERIFY(other.reloadPasswordKey());
        if (!samePassword) {
            QVERIFY(other.resetPassword(kCloudPassword));
        }
        QVERIFY(other.addPasswordData(TestVault::recordsText(
                    { TestVault::record(QStringLiteral("Made there"),
                                        { TestVault::field(QStringLiteral("Password"), QStringLiteral("there")) }) }))
                > 0);
        QVLSync sync(m_email, kLocale, QStringLiteral("AliYuncs"), &other);
        sync.VerifyWhickDataFileIsNewer();
        QVERIFY(sync.UploadQVLDataToSvr());
        other.closeDatabase();
    }
    // And this computer changed its vault too.
    QVERIFY(vault.reloadPasswordKey());
    QVERIFY(
        vault.addPasswordData(TestVault::recordsText({ TestVault::record(
            QStringLiteral("Made here"), { TestVault::field(QStringLiteral("Password"), QStringLiteral("here")) }) }))
        > 0);
    vault.closeDatabase();
    const QByteArray before = fileBytes(vaultPath());

    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        // Said in plain words, with the merge first and both transfers still there.
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.bothChanged")), kWaitMs);
        QVERIFY(page.detailIs(QStringLiteral("sync.bothChangedDetail")));
        QVERIFY(page.offered(QStringLiteral("btnMerge")));
        QVERIFY(page.offered(QStringLiteral("btnUpload")));
        QVERIFY(page.offered(QStringLiteral("btnDownload")));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('btnMerge').className")).toString(),
                 QStringLiteral("btn primary"));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('btnMerge').textContent")).toString(),
                 QStringLiteral("Merge (recommended)"));

        page.recordProgress();
        page.click(QStringLiteral("btnMerge"));
        if (!samePassword) {
            QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.mergePassword")), kWaitMs);
            QVERIFY(page.offered(QStringLiteral("btnMerge")));
            page.click(QStringLiteral("btnClose"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.merged")), kWaitMs);
        QCOMPARE(page.progress().first().toArray(), startReport(QVLSync::kProgressMergeStart));
        QVERIFY(!page.offered(QStringLiteral("btnMerge")));
        // What it did, one line for each kind of change.
        const QString report = page.eval(QStringLiteral("document.getElementById('syncReport').innerText")).toString();
        QVERIFY2(report.contains(QStringLiteral("Records added on this computer, now in the cloud copy too: 1"))
                     && report.contains(QStringLiteral("Records added in the cloud copy, now on this computer too: 1")),
                 qPrintable(report));
        page.click(QStringLiteral("btnVerify"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.same")), kWaitMs);
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
    if (QTest::currentTestFailed()) {
        return;
    }
    vault.closeDatabase();
    if (!samePassword) {
        QCOMPARE(fileBytes(vaultPath()), before);
        return;
    }
    QVERIFY(vault.reloadPasswordKey());
    QCOMPARE(TestVault::fieldValue(TestVault::findRecord(QStringLiteral("Made here")), QStringLiteral("Password")),
             QStringLiteral("here"));
    QCOMPARE(TestVault::fieldValue(TestVault::findRecord(QStringLiteral("Made there")), QStringLiteral("Password")),
             QStringLiteral("there"));
}

void TestSyncDialog::damagedCloudCopyLeavesTheVault()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"));
    uploadFromAnotherComputer(kCloudPassword, QStringLiteral("v"));
    // The object's bytes change after the upload; its recorded MD5 stays.
    {
        KAZOSS client(kLocale);
        const QString name = QVLSync::makeObjectName(m_email);
        const QString copy = m_dir->filePath(QStringLiteral("copy"));
        MetaData meta;
        client.GetFileObjectFromSvr(name, copy, meta);
        QCOMPARE(client.getOperResult(), 0);
        QByteArray bytes = fileBytes(copy);
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x5a);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        client.ClearUserMetaData();
        for (auto it = meta.values().begin(); it != meta.values().end(); ++it) {
            client.set_User_MetaData_KeyValue(it.key(), it.value());
        }
        client.PutFileObjectToSvr(name, copy);
        QCOMPARE(client.getOperResult(), 0);
    }
    QVLData::instance().closeDatabase();
    const QByteArray local = fileBytes(vaultPath());

    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.cloudNewer")), kWaitMs);
        page.click(QStringLiteral("btnDownload"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.downloadFailed")), kWaitMs);
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
    QVLData::instance().closeDatabase();
    QCOMPARE(fileBytes(vaultPath()), local);
    QVERIFY(!QFileInfo::exists(vaultPath() + QStringLiteral(".tmp")));
    QVERIFY(QVLData::instance().checkPassword(m_email, kPassword));
}

void TestSyncDialog::syncTurnedOff()
{
    QUIVERLOCK_USE_STORE(QStringLiteral("folder"));
    QVERIFY(QVLData::instance().setCloudDriveInfoValue(CloudDriveInfo::kCloudDriveName, QStringLiteral("OtherDrive")));

    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.off")), kWaitMs);
        QVERIFY(!page.offered(QStringLiteral("btnUpload")));
        QVERIFY(!page.offered(QStringLiteral("btnDownload")));
        // The script object still answers, with the engine's results.
        const QString op = QStringLiteral("xbxexternal.GetOperate('SyncObject').");
        QCOMPARE(page.eval(op + QStringLiteral("VerifyWhickDataFileIsNewer()")).toInt(), 0);
        QCOMPARE(page.eval(op + QStringLiteral("UploadQVLDataToSvr()")), QVariant(false));
        QCOMPARE(page.eval(op + QStringLiteral("DownloadQVLDataFromSvr()")), QVariant(false));
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
    QCOMPARE(CloudDriveInfo::getCloudDriveInfoValueByName(QVLData::instance(), CloudDriveInfo::kCounter),
             QStringLiteral("0"));
}

void TestSyncDialog::unreachableCloudIsNotCalledUpToDate()
{
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, TestS3::unreachableEndpoint());
    AppSettings::setValue(SettingsKeys::kCloudForeignEndpoint, TestS3::unreachableEndpoint());

    bool ran = false;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.unreachable")), kWaitMs);
        QVERIFY(!page.offered(QStringLiteral("btnUpload")));
        QVERIFY(!page.offered(QStringLiteral("btnDownload")));
        QVERIFY(page.offered(QStringLiteral("btnVerify")));
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
}

void TestSyncDialog::cancelStopsTheComparison()
{
    // A server that takes the connection and never answers: without Cancel
    // the dialog would wait for the request's timeout.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    AppSettings::setValue(SettingsKeys::kCloudEndpoint, endpoint);
    AppSettings::setValue(SettingsKeys::kCloudForeignEndpoint, endpoint);
    const QByteArray vaultBefore = fileBytes(QVLData::instance().dataFilePath());

    // The person presses Cancel once the request is under way: the click
    // reaches the page while the transfer waits, as a real click does.
    QElapsedTimer clock;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&clock] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<XPopupDialog*>(widget);
            if (dialog && dialog->isVisible() && !clock.isValid()) {
                clock.start();
                DialogDriver::eval(dialog, QStringLiteral("document.getElementById('btnStop').click()"));
            }
        }
    });
    bool ran = false;
    qint64 stoppedAfterMs = -1;
    driveNextDialog([&](const SyncPage& page) {
        ran = true;
        QTRY_VERIFY_WITH_TIMEOUT(page.shows(QStringLiteral("sync.checkStopped")), kWaitMs);
        stoppedAfterMs = clock.isValid() ? clock.elapsed() : -1;
        QVERIFY(page.detailIs(QStringLiteral("sync.checkStoppedDetail")));
        QVERIFY(!page.offered(QStringLiteral("btnStop")));
        QVERIFY(!page.offered(QStringLiteral("btnUpload")));
        QVERIFY(!page.offered(QStringLiteral("btnDownload")));
        page.click(QStringLiteral("btnClose"));
    });
    QVLSyncAdapterPageOpera().ShowSyncDialog();
    QVERIFY(ran);
    // Well before the 30-second request timeout.
    QVERIFY2(stoppedAfterMs >= 0 && stoppedAfterMs < KAZOSS::kDefaultTimeoutMs / 3,
             QByteArray::number(stoppedAfterMs).constData());
    QCOMPARE(fileBytes(QVLData::instance().dataFilePath()), vaultBefore);
}

void TestSyncDialog::cloudPasswordCheck()
{
    QFETCH(QString, store);
    QUIVERLOCK_USE_STORE(store, QString(), m_secret.toLatin1());
    XPageOpera op;
    QCOMPARE(op.checkUserPSWFromServer(m_email, kPassword), -1); // nothing in the cloud yet

    QVERIFY(QVLSync().UploadQVLDataToSvr());
    QCOMPARE(op.checkUserPSWFromServer(m_email, kPassword), 0);
    QCOMPARE(op.checkUserPSWFromServer(m_email.toUpper(), kPassword), 0);
    QCOMPARE(op.checkUserPSWFromServer(m_email, QStringLiteral("wrong")), -1);
    QCOMPARE(op.checkUserPSWFromServer(QStringLiteral("nobody@example.com"), kPassword), -1);

    // After a password change and upload the earlier password answers 1.
    QVERIFY(QVLData::instance().resetPassword(kCloudPassword));
    QVLSync sync;
    sync.VerifyWhickDataFileIsNewer();
    QVERIFY(sync.UploadQVLDataToSvr());
    QCOMPARE(op.checkUserPSWFromServer(m_email, kCloudPassword), 0);
    QCOMPARE(op.checkUserPSWFromServer(m_email, kPassword), 1);
}

void TestSyncDialog::cloudDriveInfoValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("counter") << "Counter"
                             << "0";
    QTest::newRow("drive") << "CloudDriveName"
                           << "AliYuncs";
    QTest::newRow("exact key only") << "counter"
                                    << "";
    QTest::newRow("missing") << "Password"
                             << "";
}

void TestSyncDialog::cloudDriveInfoValue()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVLPageOpera op(&QVLData::instance());
    QCOMPARE(op.getCloudDriveInfoValueByName(name), expected);
    QCOMPARE(op.getCloudDriveInfoValueByName(QStringLiteral("SystemLocalName")),
             CloudDriveInfo::getCloudDriveInfoValueByName(QVLData::instance(), CloudDriveInfo::kSystemLocalName));
    QVERIFY(!op.getCloudDriveInfoValueByName(QStringLiteral("SystemLocalName")).isEmpty());
}

QUIVERLOCK_TEST_MAIN(TestSyncDialog)
#include "TestSyncDialog.moc"
