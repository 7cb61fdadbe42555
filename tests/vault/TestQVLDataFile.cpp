// The vault as a file: pick, restore, back up, compress, export. Real vault
// files in a private home; the file dialogs the vault asks for are answered
// here, as the GUI layer answers them in the program.
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLExport_QVLE.h"
#include "vault/QVLFiles.h"
#include "vault/QVLPassword.h"
#include "vault/QVLVaultFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2023-11-14 22:13:20 UTC.
const qint64 kStartMs = 1700000000000;
const QString kEmail = QStringLiteral("owner@example.org");
const QString kPassword = QStringLiteral("vault password");
const QByteArray kBom("\xEF\xBB\xBF");

// The file's permission bits.
int mode(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QJsonObject field(const QString& title, const QString& value)
{
    return QJsonObject { { "Title", title }, { "Type", "2" }, { "value", value }, { "expiredatas", "0" } };
}

QString recordsText(const QJsonArray& records)
{
    return QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
}

QJsonObject record(const QString& title, const QJsonObject& fields, const QString& labels = QStringLiteral("1"))
{
    return QJsonObject { { "Title", title },  { "Labels", labels },   { "IconBGColor", "#123456" }, { "Icon", "" },
                         { "TimeStamp", "" }, { "ExternSeting", "" }, { "Fields", fields } };
}

} // namespace

class TestQVLDataFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposedNamesAndDialogs();
    void exportOfEmptyVault();
    void csvLines();
    void exportSuffix_data();
    void exportSuffix();
    void restore();
    void backup();
    void backupOntoVaultRefused_data();
    void backupOntoVaultRefused();
    void filesAreUserOnly();
    void compress();
    void compressOnPathWithApostrophe();
    void compressFailureKeepsFile();
    void lockedVaultRefusesRecordWrites();
    void replacementKeepsTargetOnFailure();
    void busySignWhileWorking();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Data.qvld")); }
    void createVault(QVLData& vault, const QString& email = kEmail);
    QString sql(const QString& statement);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QVLData> m_vault;
    qint64 m_nowMs = kStartMs;
    // The answer to the next file dialog ("" = cancelled) and what the last one asked.
    QString m_nextFileName;
    QVLInteraction::FileRequest m_lastFileRequest;
};

void TestQVLDataFile::initTestCase()
{
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();
    QVLClock::setSource([this] { return m_nowMs; });
    QVLData::setFileChooser([this](const QVLInteraction::FileRequest& request) {
        m_lastFileRequest = request;
        return std::exchange(m_nextFileName, QString());
    });
}

void TestQVLDataFile::init()
{
    m_nowMs = kStartMs;
    m_nextFileName.clear();
    AppSettings::open()->remove(QStringLiteral("VaultKey"));
    QVLPassword::instance().clearKey();
    m_dir = std::make_unique<QTemporaryDir>();
    m_vault = std::make_unique<QVLData>(path());
    createVault(*m_vault);
}

void TestQVLDataFile::cleanup()
{
    m_vault.reset();
    m_dir.reset();
}

void TestQVLDataFile::createVault(QVLData& vault, const QString& email)
{
    QVERIFY(vault.createNewQVLData(email, QString(), kPassword));
}

QString TestQVLDataFile::sql(const QString& statement)
{
    if (!m_vault->openDatabase()) {
        return QStringLiteral("<closed>");
    }
    QSqlQuery q(m_vault->database());
    if (!q.exec(statement) || !q.next()) {
        return QStringLiteral("<none>");
    }
    return q.value(0).toString();
}

void TestQVLDataFile::proposedNamesAndDialogs()
{
    const QString docs = SystemUtils::GetDocumentsDataPath();
    const QString day = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime().date().toString("yyyyMMdd");
    QCOMPARE(QVLVaultFile::proposedFileName(".qvld"), docs + "Quiverlock_" + day + ".qvld");

    // Every dialog cancelled: nothing happens.
    const QByteArray before = readBytes(path());
    QCOMPARE(m_vault->selectExistingDataFile(), QString());
    QVLInteraction::FileRequest request = m_lastFileRequest;
    QVERIFY(!request.save);
    QCOMPARE(request.caption, QStringLiteral("Quiverlock vault")); // the language file's text
    QCOMPARE(request.start, docs);
    QCOMPARE(request.filter, QStringLiteral("*.qvld"));

    QCOMPARE(m_vault->backupDataFile(), QString());
    request = m_lastFileRequest;
    QVERIFY(request.save);
    QCOMPARE(request.caption, QStringLiteral("Save DB File"));
    QCOMPARE(request.start, docs + "Quiverlock_" + day + ".qvld");
    QCOMPARE(request.filter, QStringLiteral("*.qvld"));

    QVERIFY(!m_vault->exportDatas());
    request = m_lastFileRequest;
    QVERIFY(request.save);
    QCOMPARE(request.caption, QStringLiteral("Export Datas"));
    QCOMPARE(request.start, docs + "Quiverlock_" + day + ".qvle");
    QCOMPARE(request.filter, QStringLiteral("*.qvle;;*.csv"));
    m_vault->closeDatabase();
    QCOMPARE(readBytes(path()), before);

    const QString chosen = m_dir->filePath("picked.qvld");
    m_nextFileName = chosen;
    QCOMPARE(m_vault->selectExistingDataFile(), chosen);
}

void TestQVLDataFile::exportOfEmptyVault()
{
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec("DELETE FROM tb_password"));
    QVERIFY(q.exec("DELETE FROM tb_labels"));
    const QString document = m_dir->filePath("empty.qvle");
    m_nextFileName = document;
    QVERIFY(m_vault->exportDatas());
    QCOMPARE(readBytes(document),
             kBom
                 + QByteArray("{ \r\n\"Labels\": \r\n []"
                              ",\r\n \"Passwords\": \r\n "
                              "[]"
                              " \r\n}"));
    // Passwords in clear: the user's alone.
    QCOMPARE(mode(document), 0600);

    const QString csv = m_dir->filePath("empty.csv");
    m_nextFileName = csv;
    QVERIFY(m_vault->exportDatas());
    QCOMPARE(readBytes(csv), kBom);
    QCOMPARE(mode(csv), 0600);
}

void TestQVLDataFile::csvLines()
{
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec("DELETE FROM tb_password"));
    const QJsonObject twoFieldsOneNote {
        { "Fields", QJsonArray { field("User", "me@example.org"), field("Password", "s3cret") } },
        { "Note",
          QJsonArray { QJsonObject { { "Text", SystemUtils::ToBase64Utf8(QString::fromUtf8("hello 世界")) } } } }
    };
    const QJsonArray records { record("Mail", twoFieldsOneNote), record("Bare", QJsonObject()),
                               record("Hidden", QJsonObject { { "Fields", QJsonArray { field("a", "b") } } }, "-4"),
                               record("Other body", QJsonObject { { "x", "y" } }) };
    QVERIFY(m_vault->addPasswordData(recordsText(records)) > 0);

    const QString csv = m_dir->filePath("out.csv");
    m_nextFileName = csv;
    QVERIFY(m_vault->exportDatas());
    QCOMPARE(
        QString::fromUtf8(readBytes(csv)),
        QString::fromUtf8("\xEF\xBB\xBF"
                          "\"Mail\",\"User\",\"me@example.org\",\"Password\",\"s3cret\",\"Note\",\"hello 世界\" \r\n"
                          "\"Bare\",\r\n"
                          "\"Other body\" \r\n"));

    // The "-4" record is missing from the CSV file only.
    const QString document = m_dir->filePath("out.qvle");
    m_nextFileName = document;
    QVERIFY(m_vault->exportDatas());
    const QByteArray bytes = readBytes(document);
    QVERIFY(bytes.startsWith(kBom));
    const QJsonObject parsed = QJsonDocument::fromJson(bytes.mid(3)).object();
    QCOMPARE(parsed.value("Labels").toArray().size(), 4);
    const QJsonArray passwords = parsed.value("Passwords").toArray();
    QCOMPARE(passwords.size(), 4);
    QCOMPARE(passwords.at(2).toObject().value("Title").toString(), QStringLiteral("Hidden"));
    QCOMPARE(passwords.at(0).toObject().value("Fields").toObject(), twoFieldsOneNote); // in clear
    const QString documentText = QVLExport_QVLE(QString(), m_vault.get()).text();
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), documentText);
    QVERIFY(documentText.startsWith(QStringLiteral("{ \r\n\"Labels\": \r\n [{\"1\":\"Personal\"},\r\n")));
    QVERIFY(documentText.contains(QStringLiteral("}],\r\n \"Passwords\": \r\n [{\"ID\":\"")));
}

void TestQVLDataFile::exportSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("upper-case QVLE") << "x.QVLE" << true << QByteArray("\xEF\xBB\xBF{ \r\n");
    QTest::newRow("mixed-case Csv") << "x.Csv" << true << QByteArray("\xEF\xBB\xBF\"Sample:");
    QTest::newRow("txt") << "x.txt" << false << QByteArray("<missing>");
    QTest::newRow("no suffix") << "csv" << false << QByteArray("<missing>");
}

void TestQVLDataFile::exportSuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(QByteArray, starts);
    const QString target = m_dir->filePath(name);
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an existing file of that name");
    }
    m_nextFileName = target;
    QCOMPARE(m_vault->exportDatas(), written);
    QVERIFY2(readBytes(target).startsWith(starts), readBytes(target).left(40).constData());

    // The vault file itself is never an export target.
    m_vault->closeDatabase();
    const QByteArray vaultBytes = readBytes(path());
    m_nextFileName = path();
    QVERIFY(!m_vault->exportDatas());
    QCOMPARE(readBytes(path()), vaultBytes);

    // A target that cannot be created is a failure, not a success.
    m_nextFileName = m_dir->filePath("no/such/folder/x.qvle");
    QVERIFY(!m_vault->exportDatas());
}

void TestQVLDataFile::restore()
{
    // A second vault with another account, backed up to a file.
    const QString otherPath = m_dir->filePath("other.qvld");
    {
        QVLData other(otherPath, QStringLiteral("other"));
        createVault(other, QStringLiteral("second@example.org"));
        QVERIFY(other.addPasswordData(recordsText({ record("only in the backup", QJsonObject()) })) > 0);
    }
    QVLPassword::instance().clearKey();
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
    const QByteArray before = readBytes(path());

    QCOMPARE(m_vault->recoverDataFile(QString()), 2);
    QCOMPARE(m_vault->recoverDataFile(QStringLiteral(QUIVERLOCK_TEST_DATA "/vault/NotAVault.txt")), 1);
    QCOMPARE(m_vault->recoverDataFile(m_dir->filePath("missing.qvld")), 1);
    // The vault keeps working after a refused restore.
    QCOMPARE(m_vault->getEmail(), kEmail);
    QVERIFY(m_vault->addPasswordData(recordsText({ record("still works", QJsonObject()) })) > 0);
    QVERIFY(readBytes(path()) != before);

    QVERIFY(
        QFile::setPermissions(otherPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(m_vault->recoverDataFile(otherPath), 0);
    QVERIFY(!m_vault->isOpen());
    QCOMPARE(readBytes(path()), readBytes(otherPath));
    QCOMPARE(mode(path()), 0600); // the vault file stays private, whatever the backup's mode
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2); // no temporary left behind
    // Locked until the restored account logs in.
    QVERIFY(QVLPassword::instance().key().isEmpty());
    QCOMPARE(m_vault->getEmail(), QStringLiteral("second@example.org"));
    QVERIFY(!m_vault->checkPassword(kEmail, kPassword));
    QVERIFY(m_vault->checkPassword(QStringLiteral("second@example.org"), kPassword));
    const QJsonArray records = QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array();
    QCOMPARE(records.last().toObject().value("Title").toString(), QStringLiteral("only in the backup"));
    QVERIFY(records.last().toObject().value("Fields").isObject());

    // Taking a file over where no vault is yet (first start).
    m_vault->clearDataFile();
    QCOMPARE(m_vault->recoverDataFile(otherPath), 0);
    QCOMPARE(readBytes(path()), readBytes(otherPath));
}

void TestQVLDataFile::backup()
{
    const QString target = m_dir->filePath("backup.qvld");
    m_nextFileName = target;
    QCOMPARE(m_vault->backupDataFile(), target);
    QVERIFY(m_vault->isOpen()); // the vault stays open
    QCOMPARE(readBytes(target), readBytes(path()));
    QVERIFY(QVLData::testDataFile(target));

    // Onto an existing file (the dialog asked): replaced by the whole copy.
    QVERIFY(m_vault->addPasswordData(recordsText({ record("after the first backup", QJsonObject()) })) > 0);
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    m_nextFileName = target;
    QCOMPARE(m_vault->backupDataFile(), target);
    QCOMPARE(readBytes(target), readBytes(path()));
    QCOMPARE(mode(target), 0600);
    QCOMPARE(m_vault->lastFileError(), QString());

    // A copy that cannot be made is no success.
    m_nextFileName = m_dir->filePath("no/such/folder/backup.qvld");
    QCOMPARE(m_vault->backupDataFile(), QString());
    QCOMPARE(m_vault->lastFileError(), QVLVaultFile::kErrorCopyFailed);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
}

void TestQVLDataFile::backupOntoVaultRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the vault file") << "same";
    QTest::newRow("a link to it") << "symlink";
    QTest::newRow("a hard link to it") << "hardlink";
    QTest::newRow("another spelling of its path") << "dot";
}

void TestQVLDataFile::backupOntoVaultRefused()
{
    QFETCH(QString, how);
    QString chosen = path();
    if (how == QLatin1String("symlink")) {
        chosen = m_dir->filePath("link.qvld");
        QVERIFY(QFile::link(path(), chosen));
    } else if (how == QLatin1String("hardlink")) {
        chosen = m_dir->filePath("hard.qvld");
        QVERIFY(::link(QFile::encodeName(path()).constData(), QFile::encodeName(chosen).constData()) == 0);
    } else if (how == QLatin1String("dot")) {
        chosen = m_dir->path() + QStringLiteral("/./") + QFileInfo(path()).fileName();
    }
    QVERIFY(m_vault->addPasswordData(recordsText({ record("before", QJsonObject()) })) > 0);
    m_vault->closeDatabase();
    const QByteArray before = readBytes(path());

    // Refused with its reason, never reported as saved.
    m_nextFileName = chosen;
    QCOMPARE(m_vault->backupDataFile(), QString());
    QCOMPARE(m_vault->lastFileError(), QVLVaultFile::kErrorSameAsVault);
    QCOMPARE(readBytes(path()), before);
    // The vault keeps working.
    QVERIFY(m_vault->addPasswordData(recordsText({ record("after", QJsonObject()) })) > 0);
    m_vault->closeDatabase();
    QCOMPARE(QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array().last().toObject().value("Title"),
             QJsonValue("after"));

    // Cancelling the dialog is no error.
    QCOMPARE(m_vault->backupDataFile(), QString());
    QCOMPARE(m_vault->lastFileError(), QString());
}

void TestQVLDataFile::filesAreUserOnly()
{
    // Whatever the umask, every file that holds the vault's data is the user's only.
    const mode_t oldMask = ::umask(022);
    m_vault.reset();
    QFile::remove(path());
    m_vault = std::make_unique<QVLData>(path());
    createVault(*m_vault);
    QVERIFY(m_vault->addPasswordData(recordsText({ record("r", QJsonObject { { "Fields", QJsonArray() } }) })) > 0);
    QCOMPARE(mode(path()), 0600);

    QVERIFY(m_vault->compressDatabase());
    QCOMPARE(mode(path()), 0600);

    m_nextFileName = m_dir->filePath("backup.qvld");
    QCOMPARE(m_vault->backupDataFile(), m_dir->filePath("backup.qvld"));
    QCOMPARE(mode(m_dir->filePath("backup.qvld")), 0600);

    QVERIFY(m_vault->exportToQVLE(m_dir->filePath("export.qvle")));
    QCOMPARE(mode(m_dir->filePath("export.qvle")), 0600);
    QVERIFY(writeFile(m_dir->filePath("export.csv"), "was 0644"));
    QVERIFY(m_vault->exportToCSV(m_dir->filePath("export.csv")));
    QCOMPARE(mode(m_dir->filePath("export.csv")), 0600);

    // Nothing else lies in the folder, and nothing in it is open to others.
    for (const QFileInfo& file : QDir(m_dir->path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(mode(file.filePath()) == 0600, qPrintable(file.fileName()));
    }
    ::umask(oldMask);
}

void TestQVLDataFile::compress()
{
    // Rows with gaps in their ids, then a compress.
    QJsonArray many;
    for (int i = 0; i < 300; ++i) {
        many.append(
            record(QStringLiteral("r%1").arg(i),
                   QJsonObject { { "Fields", QJsonArray { field("Password", QString(200, QLatin1Char('p'))) } } }));
    }
    QVERIFY(m_vault->addPasswordData(recordsText(many)) > 0);
    QVERIFY(m_vault->addNewLabel("extra") > 0);
    QVERIFY(m_vault->addFieldData("Pin"));
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec("DELETE FROM tb_password WHERE id > 5 AND id <> 200"));
    QVERIFY(q.exec("DELETE FROM tb_labels WHERE id = 2"));
    q.finish();
    const QString records = m_vault->getAllPasswordData();
    const QString labels = m_vault->getAllLabelsData();
    const QString fields = m_vault->getAllFields();
    const QString account = sql("SELECT Email || Password || VerifyCode || CreateTime || CloudDriveInfo FROM tb_user");
    m_vault->closeDatabase();
    const qint64 sizeBefore = QFileInfo(path()).size();

    m_nowMs += 90000;
    QVERIFY(m_vault->compressDatabase());
    QVERIFY(QFileInfo(path()).size() < sizeBefore);
    QVERIFY(!QFile::exists(path() + ".tmp"));
    QCOMPARE(m_vault->getAllPasswordData(), records);
    QCOMPARE(m_vault->getAllLabelsData(), labels);
    QCOMPARE(m_vault->getAllFields(), fields);
    QCOMPARE(sql("SELECT Email || Password || VerifyCode || CreateTime || CloudDriveInfo FROM tb_user"), account);
    QCOMPARE(m_vault->getLastModifyTime(), QString::number(kStartMs / 1000 + 90));
    // Ids stay unused after the compress: the next record comes after the last ever given.
    QCOMPARE(m_vault->addPasswordData(recordsText({ record("new", QJsonObject()) })), 306);
    QCOMPARE(m_vault->addNewLabel("newer"), 6);
}

void TestQVLDataFile::compressOnPathWithApostrophe()
{
    const QString folder = m_dir->filePath("it's a folder");
    QVERIFY(QDir().mkpath(folder));
    QVLData vault(folder + "/Data'); DROP TABLE tb_user; --.qvld", QStringLiteral("apostrophe"));
    QVERIFY(vault.createNewQVLData(kEmail, QString(), kPassword));
    const QString records = vault.getAllPasswordData();
    QVERIFY(vault.compressDatabase());
    QCOMPARE(vault.getAllPasswordData(), records);
    QCOMPARE(vault.getEmail(), kEmail);
}

void TestQVLDataFile::compressFailureKeepsFile()
{
    m_vault->closeDatabase();
    const QByteArray before = readBytes(path());
    // The source does not open under this key: the attach fails.
    AppSettings::setValue(QStringLiteral("VaultKey"), QStringLiteral("not the key of this vault"));
    m_nowMs += 5000;
    QVERIFY(!m_vault->compressDatabase());
    QCOMPARE(readBytes(path()), before);
    QVERIFY(!QFile::exists(path() + ".tmp"));
    AppSettings::open()->remove(QStringLiteral("VaultKey"));
    QCOMPARE(m_vault->getLastModifyTime(), QString::number(kStartMs / 1000));
    QVERIFY(!m_vault->getAllPasswordData().isEmpty());

    // A vault file that is missing stays missing.
    m_vault->clearDataFile();
    QVERIFY(!m_vault->compressDatabase());
    QVERIFY(!QFile::exists(path()));
}

void TestQVLDataFile::lockedVaultRefusesRecordWrites()
{
    const QString records = m_vault->getAllPasswordData();
    const QString stamp = m_vault->getLastModifyTime();
    const QString csv = m_dir->filePath("in.csv");
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"Title\",\"User\",\"me\"\r\n");
    }
    QJsonObject first = QJsonDocument::fromJson(records.toUtf8()).array().at(0).toObject();
    first.insert("Title", "changed while locked");
    const QString update = QString::fromUtf8(QJsonDocument(first).toJson());

    QVLPassword::instance().clearKey(); // locked
    m_nowMs += 60000;
    QCOMPARE(m_vault->addPasswordData(recordsText({ record("in clear?", QJsonObject { { "a", "b" } }) })), -1);
    QVERIFY(!m_vault->updatePasswordData(update));
    QVERIFY(!m_vault->importFromFile(csv, "CSV"));
    QCOMPARE(sql("SELECT COUNT(*) FROM tb_password"), QStringLiteral("5"));
    QCOMPARE(m_vault->getLastModifyTime(), stamp);

    QVERIFY(m_vault->checkPassword(kEmail, kPassword)); // unlocked again
    QVERIFY(m_vault->updatePasswordData(update));
    QVERIFY(m_vault->importFromFile(csv, "CSV"));
    QCOMPARE(sql("SELECT COUNT(*) FROM tb_password"), QStringLiteral("6"));
}

void TestQVLDataFile::replacementKeepsTargetOnFailure()
{
    m_vault->closeDatabase();
    const QByteArray before = readBytes(path());
    const QString source = m_dir->filePath("source.bin");
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'x'));
    }
    QString seen;
    // The finished copy is refused: the target stays, the copy goes.
    QVERIFY(!QVLFiles::copyOver(source, path(), [&seen](const QString& temp) {
        seen = temp;
        return readBytes(temp) == QByteArray(100000, 'y');
    }));
    QVERIFY(!seen.isEmpty());
    QVERIFY(!QFile::exists(seen));
    QCOMPARE(readBytes(path()), before);
    QVERIFY(!QVLFiles::copyOver(m_dir->filePath("missing"), path()));
    QVERIFY(!QVLFiles::moveOver(m_dir->filePath("missing"), path()));
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList { "Data.qvld", "source.bin" }));
    QVERIFY(QVLFiles::copyOver(source, path()));
    QCOMPARE(readBytes(path()), QByteArray(100000, 'x'));
}

void TestQVLDataFile::busySignWhileWorking()
{
    // The layer above shows its wait cursor for the long operations; here
    // the sign counts how often it was shown and whether it is still up.
    int shown = 0;
    int up = 0;
    QVLData::setBusyIndicator([&] {
        ++shown;
        ++up;
        return std::shared_ptr<void>(nullptr, [&up](void*) { --up; });
    });
    const QString csv = m_dir->filePath("in.csv");
    QVERIFY(writeFile(csv, "Title,User,me\n"));
    const QString record = QString::fromUtf8(
        QJsonDocument(QJsonDocument::fromJson(m_vault->getAllPasswordData().toUtf8()).array().at(0).toObject())
            .toJson());
    const QList<std::pair<const char*, std::function<bool()>>> operations = {
        { "update a record", [&] { return m_vault->updatePasswordData(record); } },
        { "change the master password", [&] { return m_vault->resetPassword("busy"); } },
        { "export document", [&] { return m_vault->exportToQVLE(m_dir->filePath("x.qvle")); } },
        { "CSV export", [&] { return m_vault->exportToCSV(m_dir->filePath("x.csv")); } },
        { "import", [&] { return m_vault->importFromFile(csv, "CSV"); } },
        { "back up",
          [&] {
              m_nextFileName = m_dir->filePath("copy.qvld");
              return !m_vault->backupDataFile().isEmpty();
          } },
        { "restore", [&] { return m_vault->recoverDataFile(m_dir->filePath("copy.qvld")) == 0; } },
    };
    for (const auto& operation : operations) {
        const int before = shown;
        QVERIFY2(operation.second(), operation.first);
        QVERIFY2(shown > before, operation.first);
        QVERIFY2(up == 0, operation.first);
    }
    QVLData::setBusyIndicator({});
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLDataFile)
#include "TestQVLDataFile.moc"
