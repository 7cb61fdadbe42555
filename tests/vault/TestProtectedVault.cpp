// Protected vaults: the file key from the master password, creating,
// unlocking, converting both ways, the password change, backup, restore and
// compress, and what a kill at any moment of a conversion or a password change
// leaves behind. Real vault files through the real SQLCipher driver, the
// sqlcipher tool and a real child process.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"
#include "vault/QVLFiles.h"
#include "vault/QVLListReader.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sodium.h>

namespace {

const QString kEmail = QStringLiteral("Jane.Doe@Example.COM");
const QString kPassword = QStringLiteral("correct horse battery staple");
const QString kOtherPassword = QStringLiteral("another long passphrase");
// The key of kEmail and kPassword, computed once outside the program.
const char kKnownKeyHex[] = "31a4ed3cb21313f75cb1707c20ee9f9a662b6fa846a574f6e627a79d39d9841c";
const int kRecordCount = 40;

QJsonArray someRecords(int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        records.append(TestVault::record(
            QStringLiteral("site %1").arg(i),
            { TestVault::field(QStringLiteral("Password"), QStringLiteral("pw-%1").arg(i)),
              TestVault::field(QStringLiteral("Notes"), QString(300, QLatin1Char('n')), QStringLiteral("1")) }));
    }
    return records;
}

// The titles and first field values of the vault's records, sorted: what the
// user would see.
QStringList visibleRecords(QVLData& vault)
{
    QStringList seen;
    for (const QJsonValue& value : TestVault::records(vault)) {
        const QJsonObject record = value.toObject();
        seen.append(record.value(QStringLiteral("Title")).toString() + QLatin1Char('=')
                    + TestVault::fieldValue(record, QStringLiteral("Password")));
    }
    seen.sort();
    return seen;
}

// Runs the sqlcipher tool on path with the statements; its output (standard
// output and error together).
QString sqlcipherTool(const QString& path, const QString& statements, int* exitCode = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("sqlcipher"), { QStringLiteral("-batch"), path });
    if (!tool.waitForStarted()) {
        return QStringLiteral("<no sqlcipher tool>");
    }
    tool.write(statements.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished();
    if (exitCode) {
        *exitCode = tool.exitCode();
    }
    return QString::fromUtf8(tool.readAll()).trimmed();
}

// "ok" when SQLite finds the file under key sound, else what it says.
QString integrityCheck(const QString& path, const QVLFileKey* key)
{
    return sqlcipherTool(path,
                         QStringLiteral("PRAGMA key = \"%1\";\nPRAGMA integrity_check;\n")
                             .arg(QVLConnection::keyText(key).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
}

} // namespace

class TestProtectedVault : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyKnownAnswer();
    void createdVaultNeedsThePassword();
    void unlockFailures_data();
    void unlockFailures();
    void convertBothWays();
    void passwordChange();
    void backupRestoreCompress();
    void syncBaseFollowsTheKey();
    void setAsideNeverDeletes();
    void killDuringChanges_data();
    void killDuringChanges();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Data.qvld")); }
    // A protected vault at path() with kRecordCount records (m_expected what
    // it shows), locked afterwards.
    void createProtected();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QVLData> m_vault;
    QString m_nextFileName;
    QStringList m_expected;
};

void TestProtectedVault::init()
{
    AppSettings::open()->remove(SettingsKeys::kVaultKey);
    QVLPassword::instance().clearKey();
    m_dir = std::make_unique<QTemporaryDir>();
    m_vault = std::make_unique<QVLData>(path());
    QVLData::setFileChooser([this](const QVLInteraction::FileRequest&) { return std::exchange(m_nextFileName, {}); });
}

void TestProtectedVault::cleanup()
{
    m_vault.reset();
    m_dir.reset();
    QVLPassword::instance().clearKey();
}

void TestProtectedVault::createProtected()
{
    QVERIFY(m_vault->createProtectedQVLData(kEmail, QString(), kPassword));
    QVERIFY(m_vault->addPasswordData(TestVault::recordsText(someRecords(kRecordCount))) > 0);
    m_expected = visibleRecords(*m_vault);
    QVERIFY(m_expected.contains(QStringLiteral("site 7=pw-7")));
    m_vault->lock();
}

void TestProtectedVault::keyKnownAnswer()
{
    // The documented call with the documented parameters, written out here.
    QVERIFY(sodium_init() >= 0);
    const QByteArray saltInput = QByteArray("Quiverlock vault key v1\n") + kEmail.toLower().toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(saltInput.constData()), saltInput.size());
    unsigned char expected[32];
    const QByteArray password = kPassword.toUtf8();
    QCOMPARE(crypto_pwhash(expected, sizeof(expected), password.constData(), password.size(), digest, 10,
                           size_t(64) * 1024 * 1024, crypto_pwhash_ALG_ARGON2ID13),
             0);
    const QByteArray expectedHex = QByteArray(reinterpret_cast<const char*>(expected), 32).toHex();
    QCOMPARE(expectedHex, QByteArray(kKnownKeyHex));

    // The e-mail's letter case does not matter; the password's does.
    for (const QString& email : { kEmail, kEmail.toLower(), kEmail.toUpper() }) {
        const std::unique_ptr<QVLFileKey> key = QVLFileKey::derive(email, kPassword);
        QVERIFY(key);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(key->bytes()), QVLFileKey::kSize).toHex(), expectedHex);
        QCOMPARE(key->sqlKey(), QStringLiteral("x'%1'").arg(QString::fromLatin1(expectedHex)));
        // HMAC-SHA256 of the verifier text under the key, in lower-case hex.
        const QByteArray mac = QMessageAuthenticationCode::hash("Quiverlock cloud verifier",
                                                                QByteArray(reinterpret_cast<const char*>(expected), 32),
                                                                QCryptographicHash::Sha256);
        QCOMPARE(key->cloudVerifier(), QString::fromLatin1(mac.toHex()));
    }
    const std::unique_ptr<QVLFileKey> other = QVLFileKey::derive(kEmail, kPassword.toUpper());
    QVERIFY(other && !other->sameAs(*QVLFileKey::derive(kEmail, kPassword)));
    // Waiting for the worker thread gives the same key and reports up to the end.
    int lastPercent = -1;
    const std::unique_ptr<QVLFileKey> waited
        = QVLFileKey::deriveWaiting(kEmail, kPassword, [&lastPercent](int percent) { lastPercent = percent; });
    QVERIFY(waited && waited->sameAs(*QVLFileKey::derive(kEmail, kPassword)));
    QCOMPARE(lastPercent, 100);
}

void TestProtectedVault::createdVaultNeedsThePassword()
{
    createProtected();
    QVERIFY(!m_vault->isUnlocked());
    QVERIFY(!m_vault->isOpen());
    const qint64 size = QFileInfo(path()).size();
    QVERIFY(size > 0 && size % 1024 == 0);
    QVERIFY(!QVLConnection::testDataFile(path()));
    QCOMPARE(QVLData::fileKind(path()), QVLData::FileKind::Protected);
    QVERIFY(m_vault->startPageUrl().endsWith(QStringLiteral("login.html#face=login")));
    QVERIFY(TestVault::records(*m_vault).isEmpty());

    // The sqlcipher tool: a standard vault opens under the vault key, the
    // protected one does not; under its raw key it does.
    const QString standardPath = m_dir->filePath(QStringLiteral("standard.qvld"));
    {
        QVLData standard(standardPath, QStringLiteral("standard"));
        QVERIFY(TestVault::create(standard));
    }
    const QString underVaultKey
        = QStringLiteral("PRAGMA key = '%1';\nSELECT COUNT(*) FROM tb_user;\n").arg(QVLConnection::vaultKey());
    QCOMPARE(sqlcipherTool(standardPath, underVaultKey), QStringLiteral("1"));
    int exitCode = 0;
    const QString refused = sqlcipherTool(path(), underVaultKey, &exitCode);
    QVERIFY2(refused.contains(QStringLiteral("not a database")), qPrintable(refused));
    QVERIFY(exitCode != 0);
    QCOMPARE(sqlcipherTool(path(),
                           QStringLiteral("PRAGMA key = \"x'%1'\";\nSELECT COUNT(*) FROM tb_password;\n")
                               .arg(QLatin1String(kKnownKeyHex))),
             QString::number(m_expected.size()));

    // The right e-mail in any letter case and the password show every record.
    QCOMPARE(m_vault->unlock(kEmail.toUpper(), kPassword), QVLData::UnlockResult::Unlocked);
    QVERIFY(m_vault->isProtected());
    QCOMPARE(AppSettings::value(SettingsKeys::kLastEmail).toString(), kEmail.toUpper());
    QCOMPARE(visibleRecords(*m_vault), m_expected);
    // The record list's reader opens the file on its own connection under the
    // file key; under the vault key it reads nothing.
    {
        const std::unique_ptr<QVLFileKey> key = m_vault->fileKeyCopy();
        QVLListReader reader(path(), QVLConnection::keyText(key.get()), QVLPassword::instance().key());
        const QJsonObject part = QJsonDocument::fromJson(reader.takePart().toUtf8()).object();
        QCOMPARE(part.value("Records").toArray().size(),
                 QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array().size());
        QVERIFY(part.contains("Order"));
        QVLListReader refused(path(), QVLConnection::vaultKey(), QVLPassword::instance().key());
        QVERIFY(refused.takePart().isNull());
        QVERIFY(refused.isOver());
    }
    // Locking drops the key: nothing reads until the next unlock.
    m_vault->lock();
    QVERIFY(!m_vault->isProtected());
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QVERIFY(!m_vault->openDatabase());

    // The slot of the standard vault keeps making a standard one.
    QVLData standardToo(m_dir->filePath(QStringLiteral("plain.qvld")), QStringLiteral("plain"));
    QVERIFY(standardToo.createNewQVLData(kEmail, QString(), kPassword));
    QVERIFY(QVLConnection::testDataFile(m_dir->filePath(QStringLiteral("plain.qvld"))));
    // Creating over an existing file is refused.
    QVERIFY(!m_vault->createProtectedQVLData(QStringLiteral("new@example.org"), QString(), kPassword));
}

void TestProtectedVault::unlockFailures_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("result");
    const int wrong = int(QVLData::UnlockResult::WrongCredentials);
    QTest::newRow("wrong password") << kEmail << kOtherPassword << QString() << wrong;
    QTest::newRow("wrong e-mail") << QStringLiteral("jane@example.com") << kPassword << QString() << wrong;
    QTest::newRow("damaged page") << kEmail << kPassword << QStringLiteral("flip") << wrong;
    QTest::newRow("cut short") << kEmail << kPassword << QStringLiteral("cut") << wrong;
    QTest::newRow("no file") << kEmail << kPassword << QStringLiteral("remove") << int(QVLData::UnlockResult::NoVault);
}

void TestProtectedVault::unlockFailures()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, damage);
    QFETCH(int, result);
    createProtected();
    QByteArray bytes = fileBytes(path());
    if (damage == QLatin1String("flip")) {
        // The first page holds the account table's root.
        for (int i = 100; i < 900; ++i) {
            bytes[i] = char(bytes.at(i) ^ 0x5a);
        }
    } else if (damage == QLatin1String("cut")) {
        bytes.truncate(bytes.size() - 1000);
    }
    if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path()));
    } else {
        QVERIFY(writeFile(path(), bytes));
    }
    QCOMPARE(int(m_vault->unlock(email, password)), result);
    QVERIFY(!m_vault->isUnlocked());
    // Nothing changed the file, nor made one.
    QCOMPARE(fileBytes(path()), damage == QLatin1String("remove") ? QByteArray() : bytes);
    QCOMPARE(QFileInfo::exists(path()), damage != QLatin1String("remove"));
}

void TestProtectedVault::convertBothWays()
{
    QVERIFY(TestVault::create(*m_vault, someRecords(kRecordCount), kEmail, kPassword));
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(id) FROM tb_password")) && q.next());
    const int lastId = q.value(0).toInt();
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tb_password WHERE id = %1").arg(lastId)));
    q.finish();
    const QStringList before = visibleRecords(*m_vault);
    const QByteArray standardBytes = fileBytes(path());

    QCOMPARE(m_vault->protectVault(kOtherPassword), QVLData::ChangeResult::WrongPassword);
    QCOMPARE(fileBytes(path()), standardBytes);
    QCOMPARE(m_vault->protectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(m_vault->isProtected());
    QVERIFY(!QVLConnection::testDataFile(path()));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Data.qvld") });
    QCOMPARE(visibleRecords(*m_vault), before);
    const std::unique_ptr<QVLFileKey> key = QVLFileKey::derive(kEmail, kPassword);
    QCOMPARE(integrityCheck(path(), key.get()), QStringLiteral("ok"));

    m_vault->lock();
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::Unlocked);
    QCOMPARE(visibleRecords(*m_vault), before);
    // A deleted row's id stays unused in the copy.
    const int next = m_vault->addPasswordData(TestVault::recordsText({ TestVault::record(QStringLiteral("new")) }));
    QCOMPARE(next, lastId + 1);

    QCOMPARE(m_vault->unprotectVault(kOtherPassword), QVLData::ChangeResult::WrongPassword);
    QVERIFY(m_vault->isProtected());
    QCOMPARE(m_vault->unprotectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(!m_vault->isProtected());
    QVERIFY(QVLConnection::testDataFile(path()));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Data.qvld") });
    QStringList withNew = before;
    withNew.append(QStringLiteral("new="));
    withNew.sort();
    QCOMPARE(visibleRecords(*m_vault), withNew);
    QCOMPARE(integrityCheck(path(), nullptr), QStringLiteral("ok"));
}

void TestProtectedVault::passwordChange()
{
    createProtected();
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::Unlocked);
    const QString oldVerifier = m_vault->cloudVerifier();
    const QString oldVerifyCode = m_vault->getVerifyCode();
    QVERIFY(m_vault->resetPassword(kOtherPassword));
    QVERIFY(m_vault->isProtected());
    QCOMPARE(visibleRecords(*m_vault), m_expected);
    QCOMPARE(m_vault->getLastCloudVerifier(), oldVerifier);
    QCOMPARE(m_vault->getLastVerifyCode(), oldVerifyCode);
    QCOMPARE(m_vault->cloudVerifier(), QVLFileKey::derive(kEmail, kOtherPassword)->cloudVerifier());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Data.qvld") });

    m_vault->lock();
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::WrongCredentials);
    QCOMPARE(m_vault->unlock(kEmail, kOtherPassword), QVLData::UnlockResult::Unlocked);
    QCOMPARE(visibleRecords(*m_vault), m_expected);
    QCOMPARE(integrityCheck(path(), QVLFileKey::derive(kEmail, kOtherPassword).get()), QStringLiteral("ok"));
}

void TestProtectedVault::syncBaseFollowsTheKey()
{
    // The sync's base copy beside the vault goes under each new file key with
    // the vault, rows unchanged; one that cannot follow is removed.
    QVERIFY(TestVault::create(*m_vault, someRecords(5), kEmail, kPassword));
    const QString base = QVLFiles::syncBasePath(path());
    const QStringList records = visibleRecords(*m_vault);
    m_vault->closeDatabase();
    QVERIFY(QFile::copy(path(), base));
    const auto expectBaseUnder = [&](const QVLFileKey* key) {
        QVERIFY(QVLConnection::testDataFile(base, key));
        QCOMPARE(integrityCheck(base, key), QStringLiteral("ok"));
        QCOMPARE(sqlcipherTool(base,
                               QStringLiteral("PRAGMA key = \"%1\";\nSELECT COUNT(*) FROM tb_password;\n")
                                   .arg(QVLConnection::keyText(key))),
                 QString::number(records.size()));
        QCOMPARE(int(QFile::permissions(base) & 0x0777), int(QFileDevice::ReadUser | QFileDevice::WriteUser));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList({ QStringLiteral("Data.qvld"), QStringLiteral("Data.qvld.base") }));
    };

    QCOMPARE(m_vault->protectVault(kPassword), QVLData::ChangeResult::Done);
    QVERIFY(!QVLConnection::testDataFile(base));
    expectBaseUnder(QVLFileKey::derive(kEmail, kPassword).get());

    QVERIFY(m_vault->resetPassword(kOtherPassword));
    const std::unique_ptr<QVLFileKey> otherKey = QVLFileKey::derive(kEmail, kOtherPassword);
    expectBaseUnder(otherKey.get());

    QCOMPARE(m_vault->unprotectVault(kOtherPassword), QVLData::ChangeResult::Done);
    expectBaseUnder(nullptr);

    // A base that does not open under the vault's key is of no use to the
    // sync under the new one either.
    QVERIFY(QFile::remove(base));
    QVERIFY(QFile::copy(m_dir->filePath(QStringLiteral("Data.qvld")), base));
    QFile damaged(base);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    QVERIFY(damaged.seek(0) && damaged.write(QByteArray(64, 'x')) == 64);
    damaged.close();
    QCOMPARE(m_vault->protectVault(kOtherPassword), QVLData::ChangeResult::Done);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Data.qvld") });
    QCOMPARE(visibleRecords(*m_vault), records);
}

void TestProtectedVault::backupRestoreCompress()
{
    createProtected();
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::Unlocked);

    // The backup is the protected file: no vault key opens it.
    const QString backup = m_dir->filePath(QStringLiteral("backup.qvld"));
    m_nextFileName = backup;
    QCOMPARE(m_vault->backupDataFile(), backup);
    QVERIFY(!QVLConnection::testDataFile(backup));
    QCOMPARE(QVLData::fileKind(backup), QVLData::FileKind::Protected);

    // Compress keeps the file key.
    QVERIFY(m_vault->compressDatabase());
    QVERIFY(m_vault->isProtected());
    QVERIFY(!QVLConnection::testDataFile(path()));
    QCOMPARE(visibleRecords(*m_vault), m_expected);

    // A backup under the key in use restores as it is.
    QVERIFY(m_vault->addPasswordData(TestVault::recordsText({ TestVault::record(QStringLiteral("later")) })) > 0);
    QCOMPARE(m_vault->recoverDataFile(backup), 0);
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::Unlocked);
    QCOMPARE(visibleRecords(*m_vault), m_expected);

    // A backup made with another account's key asks for that account's e-mail
    // and password; a wrong pair leaves the vault as it was.
    const QString otherBackup = m_dir->filePath(QStringLiteral("other.qvld"));
    {
        QVLData other(otherBackup, QStringLiteral("other"));
        QVERIFY(other.createProtectedQVLData(QStringLiteral("second@example.org"), QString(), kOtherPassword));
        other.lock();
    }
    QVLPassword::instance().clearKey();
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::Unlocked);
    const QByteArray vaultBytes = fileBytes(path());
    QCOMPARE(m_vault->recoverDataFile(otherBackup), 1);
    QCOMPARE(m_vault->recoverDataFile(otherBackup, QStringLiteral("second@example.org"), kPassword), 3);
    QCOMPARE(fileBytes(path()), vaultBytes);
    QCOMPARE(m_vault->recoverDataFile(otherBackup, QStringLiteral("SECOND@example.org"), kOtherPassword), 0);
    QCOMPARE(fileBytes(path()), fileBytes(otherBackup));
    QVERIFY(!m_vault->isUnlocked());
    QCOMPARE(m_vault->unlock(kEmail, kPassword), QVLData::UnlockResult::WrongCredentials);
    QCOMPARE(m_vault->unlock(QStringLiteral("second@example.org"), kOtherPassword), QVLData::UnlockResult::Unlocked);
    QCOMPARE(m_vault->getEmail(), QStringLiteral("second@example.org"));
}

void TestProtectedVault::setAsideNeverDeletes()
{
    createProtected();
    const QByteArray bytes = fileBytes(path());
    const QString moved = m_vault->setAsideDataFile();
    QVERIFY(!moved.isEmpty());
    QVERIFY(!QFileInfo::exists(path()));
    QCOMPARE(QFileInfo(moved).absolutePath(), QFileInfo(path()).absolutePath());
    QVERIFY(QFileInfo(moved).fileName().startsWith(QStringLiteral("Data-")));
    QCOMPARE(fileBytes(moved), bytes);
    // A second one in the same second gets a name of its own.
    QVERIFY(m_vault->createProtectedQVLData(kEmail, QString(), kOtherPassword));
    const QString second = m_vault->setAsideDataFile();
    QVERIFY(!second.isEmpty() && second != moved);
    QVERIFY(QFileInfo::exists(moved) && QFileInfo::exists(second));
    QCOMPARE(m_vault->setAsideDataFile(), QString()); // nothing there
}

void TestProtectedVault::killDuringChanges_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("conversion") << QStringLiteral("convert");
    QTest::newRow("password change") << QStringLiteral("passwd");
}

void TestProtectedVault::killDuringChanges()
{
    QFETCH(QString, mode);
    const QString churn = QStringLiteral(QUIVERLOCK_BIN_DIR "/ProtectChurn");
    QVERIFY(QFileInfo(churn).isExecutable());
    if (mode == QLatin1String("convert")) {
        QVERIFY(TestVault::create(*m_vault, someRecords(kRecordCount), kEmail, kPassword));
    } else {
        QVERIFY(m_vault->createProtectedQVLData(kEmail, QString(), kPassword));
        QVERIFY(m_vault->addPasswordData(TestVault::recordsText(someRecords(kRecordCount))) > 0);
    }
    m_expected = visibleRecords(*m_vault);
    m_vault->lock();
    const std::unique_ptr<QVLFileKey> firstKey = QVLFileKey::derive(kEmail, kPassword);
    const std::unique_ptr<QVLFileKey> secondKey = QVLFileKey::derive(kEmail, kOtherPassword);

    // Kills at moments spread over a few steps (a step is one key derivation
    // and a copy of the vault): during a derivation, a copy, a check or a rename.
    const int stepMs = qMax(200, QVLFileKey::lastDerivationMs() * 2);
    const int kills = 8;
    int stepsSeen = 0;
    for (int round = 0; round < kills; ++round) {
        QProcess child;
        child.start(churn, { mode, path(), kEmail, kPassword, kOtherPassword });
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(20000) && child.readLine().trimmed() == "ready",
                 child.readAllStandardError().constData());
        const int delay = stepMs * round / 2 + int(QRandomGenerator::global()->bounded(stepMs));
        QTest::qWait(delay);
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        stepsSeen += child.readAllStandardOutput().count("step");

        // Exactly one key opens the vault, and every record is there.
        const QVLFileKey* keys[] = { nullptr, firstKey.get(), secondKey.get() };
        int opening = -1;
        int opened = 0;
        for (int i = 0; i < 3; ++i) {
            if (QVLConnection::testDataFile(path(), keys[i])) {
                opening = i;
                ++opened;
            }
        }
        QCOMPARE(opened, 1);
        if (mode == QLatin1String("passwd")) {
            QVERIFY(opening > 0);
        } else {
            QVERIFY(opening < 2);
        }
        QCOMPARE(integrityCheck(path(), keys[opening]), QStringLiteral("ok"));
        const QString password = opening == 2 ? kOtherPassword : kPassword;
        QCOMPARE(m_vault->unlock(kEmail, password), QVLData::UnlockResult::Unlocked);
        if (mode == QLatin1String("passwd")) {
            const QString wrong = opening == 2 ? kPassword : kOtherPassword;
            m_vault->lock();
            QCOMPARE(m_vault->unlock(kEmail, wrong), QVLData::UnlockResult::WrongCredentials);
            QCOMPARE(m_vault->unlock(kEmail, password), QVLData::UnlockResult::Unlocked);
        }
        QCOMPARE(visibleRecords(*m_vault), m_expected);
        m_vault->lock();
    }
    // The kills fell into different steps, not all before the first one.
    QVERIFY2(stepsSeen >= kills / 2, qPrintable(QString::number(stepsSeen)));
}

QUIVERLOCK_TEST_CORE_MAIN(TestProtectedVault)
#include "TestProtectedVault.moc"
