#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLConnection.h"
#include "vault/QVLData.h"
#include "vault/QVLEventPump.h"
#include "vault/QVLPassword.h"
#include "vault/QVLRecordHistory.h"
#include "vault/QVLRecordStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const qint64 kStartMs = 1700000000000;
const QString kEmail = QStringLiteral("Jane.Doe@Example.COM");
const QString kPassword = QStringLiteral("Correct-Horse-42");

QJsonArray parseArray(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qWarning() << "not a JSON array:" << error.errorString() << text.left(200);
        return QJsonArray();
    }
    return doc.array();
}

QString recordText(const QString& title, const QString& labels = QStringLiteral("1"),
                   const QJsonObject& fields = QJsonObject(), const QString& timeStamp = QString())
{
    QJsonObject rec { { "Title", title },   { "Labels", labels },       { "IconBGColor", "#008000" },
                      { "Icon", "data:" },  { "TimeStamp", timeStamp }, { "ExternSeting", "{}" },
                      { "Fields", fields }, { "Deleted", "1" },         { "Star", "1" } };
    return QString::fromUtf8(QJsonDocument(QJsonArray { rec }).toJson(QJsonDocument::Compact));
}

QJsonObject sampleFields(const QString& value)
{
    return QJsonObject {
        { "Fields",
          QJsonArray {
              QJsonObject { { "Title", "Password" }, { "Type", "6" }, { "value", value }, { "expiredatas", "0" } } } }
    };
}

} // namespace

class TestQVLData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createdVault();
    void textsKeepEveryCharacter();
    void createOverExistingAccountFails();
    void samplesPerLanguage_data();
    void samplesPerLanguage();
    void defaultPath();
    void testDataFile_data();
    void testDataFile();
    void vaultKeyIsASetting();
    void startPageAndRunner();
    void login_data();
    void login();
    void hashAndVerifyCode();
    void passwordChange();
    void passwordChangeOnEmptyVault();
    void passwordChangeFailureChangesNothing_data();
    void passwordChangeFailureChangesNothing();
    void noRecordWritesDuringReencryption();
    void addRecords();
    void updateTrashStarDelete();
    void listFormat();
    void pageListSendsEachIconOnceInTitleOrder();
    void pageListInPartsIsTheWholeList();
    void hostileValuesListAsJson();
    void unreadableFieldsStayValidJson();
    void labels();
    void fieldNames();
    void lastModifyTimeMoves();
    void closedVault();
    void userColumnsOnly();
    void extensionSettings();
    void cloudDriveInfo();
    void recovery();

private:
    void createVault();
    void removeAllRecords();
    QString sql(const QString& statement);
    QString path() const { return m_dir->filePath(QStringLiteral("Data.qvld")); }
    void advanceClock(qint64 ms) { m_nowMs += ms; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QVLData> m_vault;
    qint64 m_nowMs = kStartMs;
};

void TestQVLData::initTestCase()
{
    // The build copies the language files beside the tests; without them the
    // language lookup would stop at a message box.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/lng/en/language.lng")));
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();
    QVERIFY2(QFile::exists(QVLRecordStore::samplesFilePath()), qPrintable(QVLRecordStore::samplesFilePath()));
    QVLClock::setSource([this] { return m_nowMs; });
}

void TestQVLData::init()
{
    m_nowMs = kStartMs;
    m_dir = std::make_unique<QTemporaryDir>();
    m_vault = std::make_unique<QVLData>(path());
    QVLPassword::instance().clearKey();
    AppSettings::open()->remove(QStringLiteral("VaultKey"));
    AppSettings::open()->remove(QStringLiteral("WebServerBase"));
}

void TestQVLData::cleanup()
{
    m_vault.reset();
    m_dir.reset();
    QVLData::setLoginDialogRunner({});
}

void TestQVLData::createVault()
{
    QVERIFY(m_vault->createNewQVLData(kEmail, QString(), kPassword));
}

void TestQVLData::textsKeepEveryCharacter()
{
    // A zero character (and what follows it) survives the round trip through
    // the stored form, in titles as in label names.
    createVault();
    const QString title = QStringLiteral("before") + QChar(0) + QStringLiteral("after \u00e9\U0001F511");
    const int id = m_vault->addPasswordData(recordText(title));
    QVERIFY(id > 0);
    m_vault->closeDatabase();
    const QJsonArray all = QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array();
    QCOMPARE(all.last().toObject().value("Title").toString(), title);
    const QString label = QStringLiteral("L") + QChar(0) + QStringLiteral("abel");
    QVERIFY(m_vault->addNewLabel(label) > 0);
    QVERIFY(m_vault->getAllLabelsData().contains(QStringLiteral("L\\u0000abel")));
}

void TestQVLData::removeAllRecords()
{
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec("DELETE FROM tb_password"));
}

QString TestQVLData::sql(const QString& statement)
{
    if (!m_vault->openDatabase()) {
        return QStringLiteral("<closed>");
    }
    QSqlQuery q(m_vault->database());
    if (!q.exec(statement) || !q.next()) {
        return QStringLiteral("<none>");
    }
    return q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString();
}

void TestQVLData::createdVault()
{
    QCOMPARE(m_vault->startPageUrl(), QStringLiteral("qrc:/App/login.html#face=newdata"));
    createVault();

    QCOMPARE(sql("SELECT COUNT(*) FROM tb_user"), QStringLiteral("1"));
    QCOMPARE(sql("SELECT id FROM tb_user"), QStringLiteral("1"));
    QCOMPARE(m_vault->getEmail(), QStringLiteral("jane.doe@example.com"));
    QCOMPARE(sql("SELECT Phone FROM tb_user"), QString());
    QCOMPARE(m_vault->getCreateTime(), QStringLiteral("1700000000"));
    QCOMPARE(m_vault->getLastModifyTime(), m_vault->getCreateTime());
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    QVERIFY(hex32.match(sql("SELECT Password FROM tb_user")).hasMatch());
    QVERIFY(hex32.match(m_vault->getVerifyCode()).hasMatch());
    QCOMPARE(sql("SELECT ReCoverTime FROM tb_user"), QStringLiteral("<null>"));
    QCOMPARE(sql("SELECT ExternSeting FROM tb_user"), QStringLiteral("<null>"));
    const QJsonObject cloud = QJsonDocument::fromJson(m_vault->getCloudDriveInfo().toUtf8()).object();
    QCOMPARE(cloud.value("Counter").toString(), QStringLiteral("0"));
    QCOMPARE(cloud.value("CloudDriveName").toString(), QStringLiteral("AliYuncs"));
    QCOMPARE(cloud.value("SystemLocalName").toString(), SystemUtils::GetLocaleName(0));
    QVERIFY(m_vault->getCloudDriveInfo().startsWith(QLatin1String("{\"Counter\":\"0\",\"SystemLocalName\":\"")));

    // Sample labels from the language file, stored as Base64.
    QCOMPARE(sql("SELECT COUNT(*) FROM tb_labels"), QStringLiteral("4"));
    QCOMPARE(sql("SELECT Name FROM tb_labels WHERE id = 2"), SystemUtils::ToBase64Utf8(QStringLiteral("Work")));
    QCOMPARE(
        m_vault->getAllLabelsData(),
        QStringLiteral("[{\"1\":\"Personal\"},\r\n{\"2\":\"Work\"},\r\n{\"3\":\"Finance\"},\r\n{\"4\":\"Social\"}]"));
    QCOMPARE(m_vault->getAllFields(), QStringLiteral("[]"));

    // Sample records, fields encrypted under the new record key.
    const QJsonArray records = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(records.size(), 5);
    const QJsonObject first = records.at(0).toObject();
    QCOMPARE(first.value("ID").toString(), QStringLiteral("1"));
    QVERIFY(first.value("Title").toString().startsWith(QLatin1String("Sample:")));
    QCOMPARE(first.value("TimeStamp").toString(), QString::number(kStartMs));
    QVERIFY(first.value("Fields").toObject().value("Fields").isArray());
    const QString storedFields = sql("SELECT Fields FROM tb_password WHERE id = 1");
    QVERIFY(!storedFields.contains(QLatin1String("Fields")));
    QCOMPARE(QVLPassword::instance().decrypt(storedFields).left(10), QStringLiteral("{\"Fields\":"));

    // On disk the file is no plain SQLite database.
    m_vault->closeDatabase();
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    file.close();
    QVERIFY(QVLData::testDataFile(path()));
    QCOMPARE(m_vault->startPageUrl(), QStringLiteral("qrc:/App/login.html#face=login"));
}

void TestQVLData::createOverExistingAccountFails()
{
    createVault();
    const QString hash = sql("SELECT Password FROM tb_user");
    const QString key = QVLPassword::instance().key();
    QVERIFY(!m_vault->createNewQVLData(QStringLiteral("other@example.com"), QString(), QStringLiteral("other")));
    QCOMPARE(sql("SELECT COUNT(*) FROM tb_user"), QStringLiteral("1"));
    QCOMPARE(sql("SELECT Password FROM tb_user"), hash);
    QCOMPARE(QVLPassword::instance().key(), key);
    QCOMPARE(parseArray(m_vault->getAllPasswordData()).size(), 5);
}

void TestQVLData::samplesPerLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstLabel");
    QTest::newRow("en") << "en"
                        << "Personal";
    QTest::newRow("zh-CN") << "zh-CN" << QString::fromUtf8("个人");
}

void TestQVLData::samplesPerLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, firstLabel);
    AppSettings::setValue(QStringLiteral("Lng"), language);
    KAZLng::instance().reset();
    QVERIFY(QVLRecordStore::samplesFilePath().endsWith("/lng/" + language + "/samples.data"));
    createVault();
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();

    const QJsonArray labels = parseArray(m_vault->getAllLabelsData());
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels.at(0).toObject().value("1").toString(), firstLabel);
    const QJsonArray records = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(records.size(), 5);
    for (const auto& v : records) {
        const QJsonObject rec = v.toObject();
        QVERIFY(!rec.value("Title").toString().isEmpty());
        // Every sample refers to one of the sample labels.
        QVERIFY(rec.value("Labels").toString().toInt() >= 1 && rec.value("Labels").toString().toInt() <= 4);
        const QJsonArray fields = rec.value("Fields").toObject().value("Fields").toArray();
        QVERIFY(fields.size() >= 2);
        for (const auto& f : fields) {
            QVERIFY(!f.toObject().value("Title").toString().isEmpty());
            // One of the pages' field types: text, password, web address, e-mail, number.
            QVERIFY(QStringList({ "1", "2", "3", "4", "5" }).contains(f.toObject().value("Type").toString()));
        }
        for (const auto& note : rec.value("Fields").toObject().value("Note").toArray()) {
            QVERIFY(!SystemUtils::FromBase64Utf8(note.toObject().value("Text").toString()).isEmpty());
        }
    }
}

void TestQVLData::defaultPath()
{
    const QString expected = TestHome::instance().documents() + QStringLiteral("/3kaz/Quiverlock/Data.qvld");
    QCOMPARE(QVLData::instance().dataFilePath(), expected);
    QCOMPARE(QVLData(QString(), QStringLiteral("other")).dataFilePath(), expected);
    QCOMPARE(QVLData::instance().connectionName(), QStringLiteral("QVLConnect"));
}

void TestQVLData::testDataFile_data()
{
    QTest::addColumn<QString>("fixture"); // file under tests/data/vault, "" = zero bytes
    QTest::newRow("zero-byte file") << QString();
    QTest::newRow("plain text file") << QStringLiteral("NotAVault.txt");
    QTest::newRow("plain SQLite file with tb_user") << QStringLiteral("PlainSqliteVault.qvld");
}

void TestQVLData::testDataFile()
{
    QFETCH(QString, fixture);
    const QString target = m_dir->filePath(QStringLiteral("candidate.qvld"));
    if (fixture.isEmpty()) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::copy(QStringLiteral(QUIVERLOCK_TEST_DATA "/vault/") + fixture, target));
    }
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(!QVLData::testDataFile(target));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // the test changed nothing
    QVERIFY(!QSqlDatabase::contains(QVLConnection::kTestConnectionName));

    QVLData onFixture(target, QStringLiteral("fixture"));
    QCOMPARE(onFixture.startPageUrl(), QStringLiteral("qrc:/App/login.html#face=newdata"));

    // A missing file fails and is not created.
    const QString missing = m_dir->filePath(QStringLiteral("missing.qvld"));
    QVERIFY(!QVLData::testDataFile(missing));
    QVERIFY(!QFile::exists(missing));
}

void TestQVLData::vaultKeyIsASetting()
{
    createVault();
    m_vault->closeDatabase();
    QVERIFY(QVLData::testDataFile(path()));
    AppSettings::setValue(QStringLiteral("VaultKey"), QStringLiteral("a different vault key"));
    QCOMPARE(QVLConnection::vaultKey(), QStringLiteral("a different vault key"));
    QVERIFY(!QVLData::testDataFile(path()));
    QVERIFY(!m_vault->openDatabase());
    QVERIFY(!m_vault->checkPassword(kEmail, kPassword));
    AppSettings::setValue(QStringLiteral("VaultKey"), QString());
    QCOMPARE(QVLConnection::vaultKey(), QVLConnection::kDefaultVaultKey);
    QCOMPARE(QVLConnection::kDefaultVaultKey.size(), 27);
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
}

void TestQVLData::startPageAndRunner()
{
    QVERIFY(!m_vault->initQVLData()); // no dialog runner: nothing accepted
    QStringList pages;
    QVLData::setLoginDialogRunner([&pages](const QString& page) {
        pages << page;
        return true;
    });
    QVERIFY(m_vault->initQVLData());
    createVault();
    QVLData::setLoginDialogRunner([&pages](const QString& page) {
        pages << page;
        return false;
    });
    QVERIFY(!m_vault->initQVLData());
    QCOMPARE(pages,
             (QStringList { QStringLiteral("qrc:/App/login.html#face=newdata"),
                            QStringLiteral("qrc:/App/login.html#face=login") }));
}

void TestQVLData::login_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as created") << kEmail << kPassword << true;
    QTest::newRow("e-mail in other case") << QStringLiteral("JANE.DOE@EXAMPLE.COM") << kPassword << true;
    QTest::newRow("password in other case") << kEmail << kPassword.toUpper() << false;
    QTest::newRow("other e-mail") << QStringLiteral("john@example.com") << kPassword << false;
    QTest::newRow("empty password") << kEmail << QString() << false;
    QTest::newRow("both empty") << QString() << QString() << false;
}

void TestQVLData::login()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    createVault();
    const QString records = m_vault->getAllPasswordData();
    QVLPassword::instance().clearKey();
    QCOMPARE(m_vault->checkPassword(email, password), accepted);
    QCOMPARE(QVLPassword::instance().key().isEmpty(), !accepted);
    if (accepted) {
        QCOMPARE(m_vault->getAllPasswordData(), records);
    }
    // An unreadable vault never accepts, not even empty texts.
    QVLData missing(m_dir->filePath(QStringLiteral("no/such/folder/Data.qvld")), QStringLiteral("missing"));
    QVERIFY(!missing.checkPassword(email, password));
}

void TestQVLData::hashAndVerifyCode()
{
    createVault();
    QCOMPARE(sql("SELECT Password FROM tb_user"),
             SystemUtils::Md5Hex(SystemUtils::Md5Hex(kPassword) + QStringLiteral("1700000000")));
    QCOMPARE(m_vault->makePasswordHash(kPassword, 0), sql("SELECT Password FROM tb_user"));
    QCOMPARE(m_vault->makePasswordHash(kPassword, 5), SystemUtils::Md5Hex(SystemUtils::Md5Hex(kPassword) + "5"));
    QCOMPARE(m_vault->getVerifyCode(), QVLData::makeVerifyCode(kEmail, kPassword));
    // The e-mail counts in lower case; only the first four password bytes count.
    QCOMPARE(QVLData::makeVerifyCode(kEmail.toUpper(), kPassword), m_vault->getVerifyCode());
    QCOMPARE(QVLData::makeVerifyCode(kEmail, QStringLiteral("Corr")), m_vault->getVerifyCode());
    QVERIFY(QVLData::makeVerifyCode(kEmail, QStringLiteral("corr")) != m_vault->getVerifyCode());
    QVERIFY(QVLData::makeVerifyCode(QStringLiteral("x@y.z"), kPassword) != m_vault->getVerifyCode());
}

void TestQVLData::passwordChange()
{
    createVault();
    QCOMPARE(m_vault->addPasswordData(recordText("extra", "2", sampleFields("p4ss"))), 6);
    const QString before = m_vault->getAllPasswordData();
    const QString oldVerify = m_vault->getVerifyCode();
    const QString oldKey = QVLPassword::instance().key();
    const QString oldStored = sql("SELECT Fields FROM tb_password WHERE id = 6");
    advanceClock(60000);

    const QString newPassword = QStringLiteral("n3w-Passw0rd");
    QVERIFY(m_vault->resetPassword(newPassword));
    QVERIFY(QVLPassword::instance().key() != oldKey);
    QVERIFY(sql("SELECT Fields FROM tb_password WHERE id = 6") != oldStored);
    QCOMPARE(m_vault->getAllPasswordData(), before);
    QCOMPARE(sql("SELECT Password FROM tb_user"),
             SystemUtils::Md5Hex(SystemUtils::Md5Hex(newPassword) + m_vault->getCreateTime()));
    QCOMPARE(m_vault->getVerifyCode(), QVLData::makeVerifyCode(kEmail, newPassword));
    QCOMPARE(sql("SELECT ReCoverTime FROM tb_user"), QStringLiteral("0"));
    QCOMPARE(m_vault->getLastVerifyCode(), oldVerify);
    QCOMPARE(m_vault->getLastModifyTime(), QStringLiteral("1700000060"));

    // A fresh start: the old password no longer opens, the new one shows the same records.
    m_vault.reset();
    QVLPassword::instance().clearKey();
    m_vault = std::make_unique<QVLData>(path());
    QVERIFY(!m_vault->checkPassword(kEmail, kPassword));
    QVERIFY(m_vault->checkPassword(kEmail, newPassword));
    QCOMPARE(m_vault->getAllPasswordData(), before);
}

void TestQVLData::passwordChangeOnEmptyVault()
{
    createVault();
    removeAllRecords();
    QVERIFY(m_vault->resetPassword(QStringLiteral("another one")));
    QVERIFY(m_vault->checkPassword(kEmail, QStringLiteral("another one")));
    QCOMPARE(m_vault->getAllPasswordData(), QStringLiteral("[]"));
    // A record with no fields keeps its empty column through a change.
    QVERIFY(m_vault->addPasswordData(recordText("no fields")) > 0);
    QVERIFY(m_vault->resetPassword(QStringLiteral("third")));
    QCOMPARE(sql("SELECT Fields FROM tb_password"), QString());
    QCOMPARE(parseArray(m_vault->getAllPasswordData()).at(0).toObject().value("Fields").toObject(), QJsonObject());
}

void TestQVLData::passwordChangeFailureChangesNothing_data()
{
    QTest::addColumn<int>("failAt"); // the id of the record whose re-encryption fails
    QTest::newRow("first record") << 1;
    QTest::newRow("middle") << 4;
    QTest::newRow("last record") << 6;
}

void TestQVLData::passwordChangeFailureChangesNothing()
{
    QFETCH(int, failAt);
    createVault();
    QCOMPARE(m_vault->addPasswordData(recordText("extra", "2", sampleFields("p4ss"))), 6);
    const QString statement
        = QStringLiteral("SELECT group_concat(Fields, '|') || Password || VerifyCode || ifnull(ReCoverTime, '-') || "
                         "ifnull(u.ExternSeting, '-') FROM tb_password, tb_user u");
    const QString stateBefore = sql(statement);
    const QString listBefore = m_vault->getAllPasswordData();
    const QString keyBefore = QVLPassword::instance().key();

    // The database refuses to store that record's re-encrypted fields.
    QSqlQuery trigger(m_vault->database());
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Fields ON tb_password "
                                        "WHEN OLD.id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(failAt)));
    trigger.finish();
    QVERIFY(!m_vault->resetPassword(QStringLiteral("never stored")));
    QVERIFY(!m_vault->resetAllFieldsByNewPassword(m_vault->makePasswordHash(QStringLiteral("never stored"))));
    QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER refuse")));
    trigger.finish();

    QCOMPARE(sql(statement), stateBefore);
    QCOMPARE(QVLPassword::instance().key(), keyBefore);
    QCOMPARE(m_vault->getAllPasswordData(), listBefore);
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
    QVERIFY(!m_vault->checkPassword(kEmail, QStringLiteral("never stored")));
    // The vault works on afterwards.
    QVERIFY(m_vault->resetPassword(QStringLiteral("works now")));
    QCOMPARE(m_vault->getAllPasswordData(), listBefore);
}

void TestQVLData::noRecordWritesDuringReencryption()
{
    createVault();
    const QJsonObject first = parseArray(m_vault->getAllPasswordData()).at(0).toObject();
    // Let events run at every check, and have a page script write while the records are re-encrypted.
    const int interval = QVLEventPump::interval();
    QVLEventPump::setInterval(0);
    int added = 0;
    bool updated = true;
    int calls = 0;
    QTimer writer;
    connect(&writer, &QTimer::timeout, this, [&] {
        if (calls++ == 0) {
            added = m_vault->addPasswordData(recordText("during", "1", sampleFields("x")));
            updated = m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(first).toJson()));
        }
    });
    writer.start(0);
    QVERIFY(m_vault->resetPassword(QStringLiteral("rekeyed")));
    writer.stop();
    QVLEventPump::setInterval(interval);
    QVERIFY(calls > 0);
    QCOMPARE(added, -1);
    QVERIFY(!updated);
    // Every record reads under the new key; writes work again.
    const QJsonArray list = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(list.size(), 5);
    for (const auto& v : list) {
        QVERIFY(v.toObject().value("Fields").isObject());
    }
    QVERIFY(m_vault->addPasswordData(recordText("after")) > 0);
}

void TestQVLData::addRecords()
{
    createVault();
    removeAllRecords();
    const QString three = QStringLiteral(
        "[{\"Title\":\"a\",\"TimeStamp\":\"5\"},{\"Title\":\"b\",\"TimeStamp\":7},{\"Title\":\"c\",\"TimeStamp\":\"\","
        "\"Deleted\":\"1\",\"Star\":\"1\",\"Fields\":{\"x\":1}}]");
    QCOMPARE(m_vault->addPasswordData(three), 8);
    QCOMPARE(m_vault->addPasswordData(QStringLiteral("[]")), -1);
    QCOMPARE(m_vault->addPasswordData(QStringLiteral("{\"Title\":\"single object\"}")), -1);
    QCOMPARE(m_vault->addPasswordData(QStringLiteral("[{\"Title\":")), -1);
    QCOMPARE(m_vault->addPasswordData(QStringLiteral("[{\"Title\":\"ok\"}, 42]")), -1); // last is no record
    QCOMPARE(sql("SELECT COUNT(*) FROM tb_password"), QStringLiteral("4"));

    const QJsonArray list = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).toObject().value("TimeStamp").toString(), QStringLiteral("5"));
    QCOMPARE(list.at(1).toObject().value("TimeStamp").toString(), QStringLiteral("7"));
    const QJsonObject c = list.at(2).toObject();
    QCOMPARE(c.value("TimeStamp").toString(), QString::number(kStartMs));
    QCOMPARE(c.value("Deleted").toString(), QStringLiteral("0"));
    QCOMPARE(c.value("Star").toString(), QStringLiteral("0"));
    QCOMPARE(c.value("Fields").toObject(), (QJsonObject { { "x", 1 } }));
    QCOMPARE(list.at(0).toObject().value("Fields").toObject(), QJsonObject());
    QCOMPARE(sql("SELECT Fields FROM tb_password WHERE id = 6"), QString()); // empty object: empty column
    QCOMPARE(sql("SELECT Title FROM tb_password WHERE id = 6"), SystemUtils::ToBase64Utf8("a"));
}

void TestQVLData::updateTrashStarDelete()
{
    createVault();
    const QJsonObject original = parseArray(m_vault->getAllPasswordData()).at(1).toObject();
    QJsonObject changed = original;
    changed["Title"] = "renamed";
    changed["Star"] = "1";
    changed["Deleted"] = 1;
    changed["Fields"] = sampleFields("changed");
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(changed).toJson())));
    QJsonObject now = parseArray(m_vault->getAllPasswordData()).at(1).toObject();
    QCOMPARE(now.value("Title").toString(), QStringLiteral("renamed"));
    QCOMPARE(now.value("Star").toString(), QStringLiteral("1"));
    QCOMPARE(now.value("Deleted").toString(), QStringLiteral("1"));
    // The fields as saved, the ones they replaced kept as the record's history.
    QCOMPARE(QVLRecordHistory::content(now.value("Fields").toObject()), sampleFields("changed"));
    const QJsonArray history = QVLRecordHistory::versions(now.value("Fields").toObject());
    QCOMPARE(history.size(), 1);
    QCOMPARE(QVLRecordHistory::content(history.at(0).toObject())["Fields"],
             original.value("Fields").toObject()["Fields"]);

    // Without a fields object the stored fields stay.
    changed.remove("Fields");
    changed["Title"] = "again";
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(changed).toJson())));
    now = parseArray(m_vault->getAllPasswordData()).at(1).toObject();
    QCOMPARE(now.value("Title").toString(), QStringLiteral("again"));
    QCOMPARE(QVLRecordHistory::content(now.value("Fields").toObject()), sampleFields("changed"));
    QCOMPARE(QVLRecordHistory::versions(now.value("Fields").toObject()).size(), 1);

    // Unknown id: runs, changes nothing. Bad JSON: false, changes nothing.
    const QString list = m_vault->getAllPasswordData();
    changed["ID"] = "999";
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(changed).toJson())));
    QVERIFY(!m_vault->updatePasswordData(QStringLiteral("{\"ID\":")));
    QVERIFY(!m_vault->updatePasswordData(QStringLiteral("[1,2]")));
    QCOMPARE(m_vault->getAllPasswordData(), list);

    // Trash: record 2 is in it; put record 4 there too, then empty it.
    QJsonObject fourth = parseArray(list).at(3).toObject();
    fourth["Deleted"] = "1";
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(fourth).toJson())));
    QVERIFY(m_vault->emptyTrash());
    QJsonArray left = parseArray(m_vault->getAllPasswordData());
    QStringList ids;
    for (const auto& v : left) {
        ids << v.toObject().value("ID").toString();
    }
    QCOMPARE(ids, (QStringList { "1", "3", "5" }));

    QVERIFY(m_vault->deletePasswordData(QStringLiteral("3")));
    QVERIFY(m_vault->deletePasswordData(QStringLiteral("1 OR 1=1"))); // a value, never SQL
    QCOMPARE(parseArray(m_vault->getAllPasswordData()).size(), 2);
}

void TestQVLData::listFormat()
{
    createVault();
    removeAllRecords();
    QCOMPARE(m_vault->getAllPasswordData(), QStringLiteral("[]"));
    QVERIFY(m_vault->addPasswordData(recordText("one", "1", QJsonObject(), "11")) > 0);
    QVERIFY(m_vault->addPasswordData(recordText("two", "2", QJsonObject { { "a", "b" } }, "22")) > 0);
    const QString one = QStringLiteral(
        "{\"ID\":\"6\",\"Title\":\"one\",\"Deleted\":\"0\",\"Star\":\"0\",\"Labels\":\"1\",\"IconBGColor\":\"#008000\","
        "\"Icon\":\"data:\",\"TimeStamp\":\"11\",\"ExternSeting\":\"{}\",\"Fields\":{}}");
    const QString two = QStringLiteral(
        "{\"ID\":\"7\",\"Title\":\"two\",\"Deleted\":\"0\",\"Star\":\"0\",\"Labels\":\"2\",\"IconBGColor\":\"#008000\","
        "\"Icon\":\"data:\",\"TimeStamp\":\"22\",\"ExternSeting\":\"{}\",\"Fields\":{\"a\":\"b\"}}");
    QCOMPARE(m_vault->getAllPasswordData(), "[" + one + ",\r\n" + two + "]");
}

void TestQVLData::pageListSendsEachIconOnceInTitleOrder()
{
    createVault();
    removeAllRecords();
    const QString big = QStringLiteral("data:image/png;base64,") + QString(2400, QLatin1Char('A'));
    const QString hostile = QStringLiteral("q\"uote \\\\ \n </script>");
    const struct
    {
        const char* title;
        QString icon;
    } rows[] = { { "beta", big }, { "Alpha", big },   { "alpha", hostile }, { "", QString() },
                 { "Zeta", big }, { "ünïcode", big }, { "BETA", hostile },  { "a10", QString() } };
    for (const auto& row : rows) {
        QJsonObject rec { { "Title", QString::fromUtf8(row.title) }, { "Icon", row.icon }, { "Labels", "1" } };
        QVERIFY(m_vault->addPasswordData(QString::fromUtf8(QJsonDocument(QJsonArray { rec }).toJson())) > 0);
    }
    const QJsonArray all = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(all.size(), 8);

    const QString text = m_vault->getPasswordList();
    QJsonParseError error;
    const QJsonObject list = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Three distinct icons, each sent once: the large one is not repeated.
    const QJsonArray icons = list.value("Icons").toArray();
    QCOMPARE(icons.size(), 3);
    QCOMPARE(text.count(QString(2400, QLatin1Char('A'))), 1);
    // Every record is the record of the full list, its icon given by its place.
    const QJsonArray records = list.value("Records").toArray();
    QCOMPARE(records.size(), all.size());
    for (int i = 0; i < records.size(); ++i) {
        QJsonObject rec = records.at(i).toObject();
        const QJsonValue place = rec.value("Icon");
        QVERIFY(place.isDouble());
        rec.insert("Icon", icons.at(place.toInt()));
        QCOMPARE(rec, all.at(i).toObject());
    }
    // The order: titles in lower case as code units, equal ones by id.
    QStringList titles;
    for (const QJsonValue& at : list.value("Order").toArray()) {
        titles << records.at(at.toInt()).toObject().value("Title").toString();
    }
    QCOMPARE(titles,
             (QStringList { "", "a10", "Alpha", "alpha", "beta", "BETA", "Zeta", QString::fromUtf8("ünïcode") }));
}

// The list read in parts on the reader's own thread and connection: the
// parts put together are the whole list, a reading started ahead does not
// serve what a write made old, and a lock ends a reading.
void TestQVLData::pageListInPartsIsTheWholeList()
{
    createVault();
    removeAllRecords();
    // Enough text for several parts, with icons first seen in later parts.
    const QString value(700, QLatin1Char('v'));
    QJsonArray batch;
    for (int i = 0; i < 1500; ++i) {
        const QJsonObject fields { { "Fields",
                                     QJsonArray { QJsonObject { { "Title", "Password" },
                                                                { "Type", "2" },
                                                                { "value", value + QString::number(i) } } } } };
        batch.append(QJsonObject { { "Title", QStringLiteral("T%1").arg((i * 7919) % 1500) },
                                   { "Icon", QStringLiteral("icon-%1").arg(i / 400) },
                                   { "Labels", "1" },
                                   { "Fields", fields } });
    }
    QVERIFY(m_vault->addPasswordData(QString::fromUtf8(QJsonDocument(batch).toJson())) > 0);

    const auto readParts = [this](int* parts) {
        QJsonArray records, icons;
        *parts = 0;
        for (bool first = true;; first = false) {
            const QJsonObject part = QJsonDocument::fromJson(m_vault->getPasswordListPart(first).toUtf8()).object();
            if (part.isEmpty()) {
                return QJsonObject();
            }
            ++*parts;
            for (const QJsonValue& r : part.value("Records").toArray()) {
                records.append(r);
            }
            for (const QJsonValue& icon : part.value("Icons").toArray()) {
                icons.append(icon);
            }
            if (part.contains("Order")) {
                return QJsonObject { { "Records", records }, { "Icons", icons }, { "Order", part.value("Order") } };
            }
        }
    };
    const QJsonObject whole = QJsonDocument::fromJson(m_vault->getPasswordList().toUtf8()).object();
    QCOMPARE(whole.value("Records").toArray().size(), 1500);
    QCOMPARE(whole.value("Icons").toArray().size(), 4);
    int parts = 0;
    QCOMPARE(readParts(&parts), whole);
    QVERIFY2(parts >= 3, qPrintable(QString::number(parts)));
    QCOMPARE(m_vault->getPasswordListPart(false), QString());

    // Started ahead, then a record is added: the reading sees it.
    m_vault->startListReading();
    QVERIFY(m_vault->addPasswordData(recordText(QStringLiteral("late"))) > 0);
    QCOMPARE(readParts(&parts).value("Records").toArray().size(), 1501);
    // Started ahead and read untouched: the same list.
    m_vault->startListReading();
    QCOMPARE(readParts(&parts).value("Records").toArray().size(), 1501);

    // A lock ends the reading under way.
    QVERIFY(!m_vault->getPasswordListPart(true).isEmpty());
    m_vault->lock();
    QCOMPARE(m_vault->getPasswordListPart(false), QString());
}

void TestQVLData::hostileValuesListAsJson()
{
    createVault();
    const QString hostile = QString::fromUtf8("q\"uote \\back\\slash\n\r\t\x01\x1f </script> '; DROP TABLE x; -- 密");
    QJsonObject rec { { "Title", hostile },
                      { "Labels", hostile },
                      { "IconBGColor", hostile },
                      { "Icon", hostile },
                      { "TimeStamp", hostile },
                      { "ExternSeting", hostile },
                      { "Fields", QJsonObject { { "k", hostile } } } };
    const int id = m_vault->addPasswordData(QString::fromUtf8(QJsonDocument(QJsonArray { rec }).toJson()));
    QVERIFY(id > 0);
    QVERIFY(m_vault->addNewLabel(hostile) > 0);
    QVERIFY(m_vault->addFieldData(hostile));

    const QJsonArray records = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(records.size(), 6);
    const QJsonObject back = records.last().toObject();
    for (const char* key : { "Title", "Labels", "IconBGColor", "Icon", "TimeStamp", "ExternSeting" }) {
        QCOMPARE(back.value(QLatin1String(key)).toString(), hostile);
    }
    QCOMPARE(back.value("Fields").toObject().value("k").toString(), hostile);

    const QJsonArray labels = parseArray(m_vault->getAllLabelsData());
    QCOMPARE(labels.last().toObject().value(labels.last().toObject().keys().first()).toString(), hostile);
    const QJsonArray fields = parseArray(m_vault->getAllFields());
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.at(0).toObject().value("1").toString(), hostile);

    // The same texts come back after an update of the listed record.
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(back).toJson())));
    QCOMPARE(parseArray(m_vault->getAllPasswordData()).last().toObject(), back);
}

void TestQVLData::unreadableFieldsStayValidJson()
{
    createVault();
    const QString stored = sql("SELECT Fields FROM tb_password WHERE id = 1");
    // Locked: no record key, the stored text comes back as a JSON string.
    QVLPassword::instance().clearKey();
    QJsonArray list = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0).toObject().value("Fields").toString(), stored);

    // A damaged column under the right key.
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec("UPDATE tb_password SET Fields = 'not \"base64\" at all' WHERE id = 2"));
    QVERIFY(q.exec(QStringLiteral("UPDATE tb_password SET Fields = '%1' WHERE id = 3")
                       .arg(QVLPassword::encrypt(QStringLiteral("{broken json"), QVLPassword::instance().key()))));
    list = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(1).toObject().value("Fields").toString(), QStringLiteral("not \"base64\" at all"));
    QVERIFY(list.at(2).toObject().value("Fields").isString());
    QVERIFY(list.at(3).toObject().value("Fields").isObject());
}

void TestQVLData::labels()
{
    createVault();
    QCOMPARE(m_vault->addNewLabel(QStringLiteral("Work")), 2); // exists
    QCOMPARE(m_vault->addNewLabel(QStringLiteral("work")), 5); // case matters
    QCOMPARE(m_vault->addNewLabel(QStringLiteral("x' OR '1'='1")), 6);
    QCOMPARE(m_vault->addNewLabel(QStringLiteral("x' OR '1'='1")), 6);
    QCOMPARE(sql("SELECT Name FROM tb_labels WHERE id = 6"), SystemUtils::ToBase64Utf8("x' OR '1'='1"));

    QVERIFY(m_vault->renameLabel(QStringLiteral("5"), QStringLiteral("Hobby")));
    QVERIFY(m_vault->addPasswordData(recordText("labelled", "6")) > 0);
    QVERIFY(m_vault->deleteLabel(QStringLiteral("6")));
    QCOMPARE(m_vault->getAllLabelsData(),
             QStringLiteral("[{\"1\":\"Personal\"},\r\n{\"2\":\"Work\"},\r\n{\"3\":\"Finance\"},\r\n{\"4\":\"Social\"},"
                            "\r\n{\"5\":\"Hobby\"}]"));
    QCOMPARE(parseArray(m_vault->getAllPasswordData()).last().toObject().value("Labels").toString(),
             QStringLiteral("6"));
    // Ids are not reused.
    QCOMPARE(m_vault->addNewLabel(QStringLiteral("new")), 7);
}

void TestQVLData::fieldNames()
{
    createVault();
    QVERIFY(m_vault->addFieldData(QStringLiteral("PIN")));
    QVERIFY(m_vault->addFieldData(QString::fromUtf8("安全码")));
    QVERIFY(m_vault->addFieldData(QStringLiteral("PIN"))); // no duplicate check
    QCOMPARE(m_vault->getAllFields(),
             QString::fromUtf8("[{\"1\":\"PIN\"},\r\n{\"2\":\"安全码\"},\r\n{\"3\":\"PIN\"}]"));
    QCOMPARE(sql("SELECT Name FROM tb_fields WHERE id = 1"), SystemUtils::ToBase64Utf8("PIN"));
}

void TestQVLData::lastModifyTimeMoves()
{
    createVault();
    const QString record
        = QString::fromUtf8(QJsonDocument(parseArray(m_vault->getAllPasswordData()).at(0).toObject()).toJson());
    const QList<std::pair<const char*, std::function<bool()>>> changes = {
        { "add label", [&] { return m_vault->addNewLabel("L") > 0; } },
        { "rename label", [&] { return m_vault->renameLabel("1", "M"); } },
        { "delete label", [&] { return m_vault->deleteLabel("1"); } },
        { "add record", [&] { return m_vault->addPasswordData(recordText("r")) > 0; } },
        { "update record", [&] { return m_vault->updatePasswordData(record); } },
        { "delete record", [&] { return m_vault->deletePasswordData("2"); } },
        { "empty trash", [&] { return m_vault->emptyTrash(); } },
        { "add field name", [&] { return m_vault->addFieldData("F"); } },
        { "extension setting", [&] { return m_vault->setExternSetingValue("LastVerifyCode", "x"); } },
        { "cloud setting", [&] { return m_vault->setCloudDriveInfoValue("Counter", "3"); } },
        { "recovery request", [&] { return !m_vault->getRecoverData(kEmail).isEmpty(); } },
        { "password change", [&] { return m_vault->resetPassword("changed"); } },
    };
    for (const auto& change : changes) {
        advanceClock(2000);
        QVERIFY2(change.second(), change.first);
        QVERIFY2(m_vault->getLastModifyTime() == QString::number(m_nowMs / 1000), change.first);
    }
    // Reading and refused input leave it.
    const QString stamp = m_vault->getLastModifyTime();
    advanceClock(5000);
    m_vault->getAllPasswordData();
    m_vault->getAllLabelsData();
    m_vault->getAllFields();
    m_vault->checkPassword(kEmail, "changed");
    QVERIFY(!m_vault->updatePasswordData("not json"));
    QCOMPARE(m_vault->getLastModifyTime(), stamp);
}

void TestQVLData::closedVault()
{
    QVLData closed(m_dir->filePath(QStringLiteral("no/such/folder/Data.qvld")), QStringLiteral("closed"));
    QVERIFY(!closed.openDatabase());
    QCOMPARE(closed.getAllPasswordData(), QStringLiteral("[]"));
    QCOMPARE(closed.getAllLabelsData(), QStringLiteral("[]"));
    QCOMPARE(closed.getAllFields(), QStringLiteral("[]"));
    QCOMPARE(closed.addPasswordData(recordText("x")), -1);
    QCOMPARE(closed.addNewLabel("x"), -1);
    QVERIFY(!closed.updatePasswordData(recordText("x").mid(1).chopped(1)));
    QVERIFY(!closed.deletePasswordData("1"));
    QVERIFY(!closed.emptyTrash());
    QVERIFY(!closed.renameLabel("1", "x"));
    QVERIFY(!closed.deleteLabel("1"));
    QVERIFY(!closed.addFieldData("x"));
    QVERIFY(!closed.resetPassword("x"));
    QVERIFY(!closed.createNewQVLData(kEmail, QString(), kPassword));
    QCOMPARE(closed.makePasswordHash("x"), QString());
    QCOMPARE(closed.makeValidateNum(), QString());
    QVERIFY(!closed.checkValidateNum(QString()));
    QVERIFY(!closed.beginTransaction());
    QVERIFY(!closed.commitTransaction());
    QVERIFY(!closed.updateLastModifyTime());
}

void TestQVLData::userColumnsOnly()
{
    createVault();
    QCOMPARE(m_vault->selectUserValue("Email"), QStringLiteral("jane.doe@example.com"));
    QCOMPARE(m_vault->selectUserValue("Email FROM tb_user --"), QString());
    QCOMPARE(m_vault->selectUserValue("(SELECT Password FROM tb_user)"), QString());
    QCOMPARE(m_vault->selectUserValue("email"), QString()); // exact names only
}

void TestQVLData::extensionSettings()
{
    createVault();
    QCOMPARE(m_vault->getLastVerifyCode(), QString());
    // A vault without extension settings starts from an empty object.
    QVERIFY(m_vault->setExternSetingValue("lastVERIFYcode", "abc\"def"));
    QCOMPARE(m_vault->getExternSeting(), QStringLiteral("{\"LastVerifyCode\":\"abc\\\"def\"}"));
    QCOMPARE(m_vault->getLastVerifyCode(), QStringLiteral("abc\"def"));
    QVERIFY(m_vault->setExternSetingValue("Other", "x")); // keeps LastVerifyCode
    QCOMPARE(m_vault->getLastVerifyCode(), QStringLiteral("abc\"def"));
    QCOMPARE(m_vault->getExternSetingValue("Other"), QString());
    // Unparsable settings are not overwritten.
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE tb_user SET ExternSeting = '%1'").arg(SystemUtils::ToBase64Utf8("{bad"))));
    QVERIFY(!m_vault->setExternSetingValue("LastVerifyCode", "y"));
    QCOMPARE(m_vault->getExternSeting(), QStringLiteral("{bad"));
    QCOMPARE(m_vault->getLastVerifyCode(), QString());
}

void TestQVLData::cloudDriveInfo()
{
    createVault();
    QVERIFY(m_vault->setCloudDriveInfoValue("COUNTER", "12"));
    QVERIFY(m_vault->setCloudDriveInfoValue("CloudDriveName", "Folder"));
    QVERIFY(m_vault->setCloudDriveInfoValue("SystemLocalName", "ignored"));
    QCOMPARE(m_vault->getCloudDriveInfo(),
             QStringLiteral("{\"Counter\":\"12\",\"SystemLocalName\":\"%1\","
                            "\"CloudDriveName\":\"Folder\"}")
                 .arg(SystemUtils::GetLocaleName(0)));
}

void TestQVLData::recovery()
{
    QCOMPARE(QVLData::getRecoverUrl(), QString()); // no web server configured
    AppSettings::setValue(QStringLiteral("WebServerBase"), QStringLiteral("https://example.net/qv"));
    QCOMPARE(QVLData::getRecoverUrl(), QStringLiteral("https://example.net/qv/sendrecoverinfo.asp"));

    createVault();
    QVERIFY(!m_vault->checkValidateNum(QString()));
    const auto numberFor = [](const QString& m) {
        // What the web server computes from the address and M.
        const QString y = SystemUtils::Md5Hex(QStringLiteral("jane.doe") + m + QStringLiteral("example.com"));
        QString z;
        for (QChar c : y) {
            if (c.isDigit()) {
                z += c;
            }
        }
        QString n;
        for (QChar c : SystemUtils::Md5Hex(z)) {
            if (c.isDigit()) {
                n += c;
            }
        }
        return n;
    };
    const auto field = [](const QString& query, const QString& name) {
        for (const QString& part : query.split('&')) {
            if (part.startsWith(name + '=')) {
                return part.mid(name.size() + 1);
            }
        }
        return QString();
    };
    const QString first = m_vault->getRecoverData(kEmail);
    advanceClock(1);
    const QString second = m_vault->getRecoverData(kEmail);
    QCOMPARE(sql("SELECT ReCoverTime FROM tb_user"), QString::number(m_nowMs));
    const QString m1 = field(first, "M");
    const QString m2 = field(second, "M");
    QVERIFY(m1 != m2);
    QCOMPARE(m2.size(), 32);
    QCOMPARE(QString::fromLatin1(QByteArray::fromBase64(field(second, "E").replace("%2B", "+").toLatin1())),
             QStringLiteral("jane.doe@example.com"));
    QVERIFY(!second.contains('+'));
    QCOMPARE(SystemUtils::FromBase64Utf8(field(second, "L").replace("%2B", "+")),
             KAZLng::instance().translate("RecoverMailContent", QString()));
    QCOMPARE(m_vault->makeValidateNum(), numberFor(m2));
    QVERIFY(m_vault->checkValidateNum(numberFor(m2)));
    QVERIFY(!m_vault->checkValidateNum(numberFor(m1)));
    // A password change ends the request.
    QVERIFY(m_vault->resetPassword("after recovery"));
    QVERIFY(!m_vault->checkValidateNum(numberFor(m2)));
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLData)
#include "TestQVLData.moc"
