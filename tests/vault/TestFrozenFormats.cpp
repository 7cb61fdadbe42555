// The formats that stored files and other programs rely on, pinned by files
// that an earlier version of the vault wrote (tests/data/vault/Format*, see
// tests/data/README.md): the vault file read through the real driver, the two
// exports written again byte for byte, and both exports imported into a
// fresh vault. These files are never made again to make a test pass.
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString kData = QStringLiteral(QUIVERLOCK_TEST_DATA "/vault/");
// The account of the frozen vault.
const QString kEmail = QStringLiteral("frozen.owner@example.org");
const QString kPassword = QStringLiteral("Frozen-Master-2023 \u2713");
// Well after the frozen vault was written (2023-11-14).
const qint64 kNowMs = 1750000000000;
const QByteArray kBom("\xEF\xBB\xBF");

QJsonObject parseObject(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

QJsonArray parseArray(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString compact(const QJsonValue& value)
{
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// The label list text as a name per id.
QVector<QPair<QString, QString>> labelsOf(const QString& listText)
{
    QVector<QPair<QString, QString>> labels;
    for (const QJsonValue& entry : parseArray(listText)) {
        const QJsonObject label = entry.toObject();
        labels.append({ label.begin().key(), label.begin().value().toString() });
    }
    return labels;
}

} // namespace

class TestFrozenFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void vaultRowsThroughTheDriver();
    void vaultThroughTheVault();
    void exportsByteForByte();
    void exportDocumentImportsIntoFreshVault();
    void csvExportImportsIntoFreshVault();

private:
    // Every table of the open vault as the frozen rows file holds it.
    QJsonObject dump(QVLData& vault);
    QByteArray frozen(const QString& name) const { return fileBytes(kData + name); }
    // The frozen export document's record list.
    QJsonArray frozenRecords() const
    {
        return parseObject(frozen(QStringLiteral("FormatExport.qvle")).mid(kBom.size())).value("Passwords").toArray();
    }
    void createFreshVault();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QVLData> m_vault; // on a copy of the frozen vault
    std::unique_ptr<QVLData> m_fresh;
};

void TestFrozenFormats::initTestCase()
{
    // The CSV export's note column title is the English language file's.
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();
    QVLClock::setSource([] { return kNowMs; });
    for (const char* name : { "FormatVault.qvld", "FormatVault.rows.json", "FormatExport.qvle", "FormatExport.csv" }) {
        QVERIFY2(QFile::exists(kData + QLatin1String(name)), name);
    }
}

void TestFrozenFormats::init()
{
    QVLPassword::instance().clearKey();
    m_dir = std::make_unique<QTemporaryDir>();
    // The frozen file itself is never opened: a copy is.
    const QString copy = m_dir->filePath(QStringLiteral("Data.qvld"));
    QVERIFY(QFile::copy(kData + QStringLiteral("FormatVault.qvld"), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    m_vault = std::make_unique<QVLData>(copy, QStringLiteral("frozen"));
}

void TestFrozenFormats::cleanup()
{
    m_fresh.reset();
    m_vault.reset();
    m_dir.reset();
}

QJsonObject TestFrozenFormats::dump(QVLData& vault)
{
    QJsonObject out;
    if (!vault.openDatabase()) {
        return out;
    }
    QSqlQuery q(vault.database());
    QJsonArray schema;
    q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next()) {
        schema.append(QJsonArray { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.isNull(3) ? QJsonValue() : QJsonValue(q.value(3).toString()) });
    }
    out.insert("schema", schema);
    QJsonObject tables;
    for (const char* table : { "tb_user", "tb_labels", "tb_fields", "tb_password", "sqlite_sequence" }) {
        QStringList columns;
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
        while (q.next()) {
            columns << q.value(1).toString();
        }
        QStringList select;
        for (const QString& c : columns) {
            select << QStringLiteral("typeof(\"%1\"), \"%1\"").arg(c);
        }
        q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(select.join(", "), QLatin1String(table)));
        QJsonArray rows;
        while (q.next()) {
            QJsonObject row;
            for (int i = 0; i < columns.size(); ++i) {
                const QJsonValue value = q.isNull(2 * i + 1) ? QJsonValue() : QJsonValue(q.value(2 * i + 1).toString());
                row.insert(columns.at(i), QJsonArray { q.value(2 * i).toString(), value });
            }
            rows.append(row);
        }
        tables.insert(QLatin1String(table), rows);
    }
    out.insert("tables", tables);
    return out;
}

void TestFrozenFormats::vaultRowsThroughTheDriver()
{
    QVERIFY(QVLData::testDataFile(m_vault->dataFilePath()));
    const QJsonObject expected = parseObject(frozen(QStringLiteral("FormatVault.rows.json")));
    const QJsonObject actual = dump(*m_vault);
    QCOMPARE(compact(actual.value("schema")), compact(expected.value("schema")));
    const QJsonObject expectedTables = expected.value("tables").toObject();
    const QJsonObject actualTables = actual.value("tables").toObject();
    QCOMPARE(actualTables.keys(), expectedTables.keys());
    for (const QString& table : expectedTables.keys()) {
        const QJsonArray want = expectedTables.value(table).toArray();
        const QJsonArray got = actualTables.value(table).toArray();
        QVERIFY2(got.size() == want.size(), qPrintable(table));
        for (int i = 0; i < want.size(); ++i) {
            // Every column: its storage class and its value.
            QCOMPARE(compact(got.at(i)), compact(want.at(i)));
        }
    }

    // Every record's fields decrypt, with the key of the frozen account, to the frozen text.
    QVERIFY(m_vault->checkPassword(kEmail.toUpper(), kPassword));
    const QJsonObject plain = expected.value("plainFields").toObject();
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec(QStringLiteral("SELECT id, Fields FROM tb_password ORDER BY id")));
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(QVLPassword::instance().decrypt(q.value(1).toString()), plain.value(q.value(0).toString()).toString());
    }
    QCOMPARE(rows, plain.size());
}

void TestFrozenFormats::vaultThroughTheVault()
{
    QCOMPARE(m_vault->startPageUrl(), QStringLiteral("qrc:/App/login.html#face=login"));
    QVERIFY(!m_vault->checkPassword(kEmail, QStringLiteral("first master password"))); // changed since
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
    QCOMPARE(m_vault->getEmail(), kEmail);
    QCOMPARE(m_vault->getCreateTime(), QStringLiteral("1700000000"));
    QCOMPARE(m_vault->getLastModifyTime(), QStringLiteral("1700000072"));
    QCOMPARE(m_vault->getVerifyCode(), QVLData::makeVerifyCode(kEmail, kPassword));
    QCOMPARE(m_vault->getLastVerifyCode(), QVLData::makeVerifyCode(kEmail, QStringLiteral("first master password")));
    QCOMPARE(m_vault->getCloudDriveInfo(),
             QStringLiteral("{\"Counter\":\"3\",\"SystemLocalName\":\"en-US\",\"CloudDriveName\":\"AliYuncs\"}"));
    QCOMPARE(m_vault->getAllFields(),
             QString::fromUtf8("[{\"1\":\"PIN\"},\r\n{\"2\":\"安全码\"},\r\n{\"3\":\"Card \\\"number\\\"\"}]"));

    // The lists the pages get are the frozen export document's.
    const QString document = QString::fromUtf8(frozen(QStringLiteral("FormatExport.qvle")).mid(kBom.size()));
    QVERIFY(document.contains(QStringLiteral("\"Labels\": \r\n ") + m_vault->getAllLabelsData() + QStringLiteral(",")));
    QVERIFY(document.contains(QStringLiteral("\"Passwords\": \r\n ") + m_vault->getAllPasswordData()
                              + QStringLiteral(" \r\n}")));
    const QJsonArray records = parseArray(m_vault->getAllPasswordData());
    QCOMPARE(records.size(), 12);
    QCOMPARE(records.at(6).toObject().value("Star").toString(), QStringLiteral("1"));
    QCOMPARE(records.at(7).toObject().value("Deleted").toString(), QStringLiteral("1"));
    QCOMPARE(records.at(8).toObject().value("Fields").toObject(), QJsonObject());
    QCOMPARE(records.at(10).toObject().value("Labels").toString(), QStringLiteral("7,6")); // 7 was deleted
}

void TestFrozenFormats::exportsByteForByte()
{
    QVERIFY(m_vault->checkPassword(kEmail, kPassword));
    const QString document = m_dir->filePath(QStringLiteral("again.qvle"));
    const QString csv = m_dir->filePath(QStringLiteral("again.csv"));
    QVERIFY(m_vault->exportToQVLE(document));
    QVERIFY(m_vault->exportToCSV(csv));
    QCOMPARE(fileBytes(document), frozen(QStringLiteral("FormatExport.qvle")));
    QCOMPARE(fileBytes(csv), frozen(QStringLiteral("FormatExport.csv")));
}

void TestFrozenFormats::createFreshVault()
{
    QVLPassword::instance().clearKey();
    m_fresh = std::make_unique<QVLData>(m_dir->filePath(QStringLiteral("Fresh.qvld")), QStringLiteral("fresh"));
    QVERIFY(m_fresh->createNewQVLData(QStringLiteral("fresh@example.org"), QString(), QStringLiteral("fresh")));
}

void TestFrozenFormats::exportDocumentImportsIntoFreshVault()
{
    const QString path = m_dir->filePath(QStringLiteral("in.qvle"));
    QVERIFY(writeFile(path, frozen(QStringLiteral("FormatExport.qvle"))));
    createFreshVault();
    // The fresh vault's sample records are in the frozen vault too: the import
    // skips records a vault holds already, so they go first.
    for (const QJsonValue& sample : parseArray(m_fresh->getAllPasswordData())) {
        QVERIFY(m_fresh->deletePasswordData(sample.toObject().value("ID").toString()));
    }
    const QVector<QPair<QString, QString>> labelsBefore = labelsOf(m_fresh->getAllLabelsData());
    const QJsonArray recordsBefore = parseArray(m_fresh->getAllPasswordData());
    QVERIFY(m_fresh->importFromFile(path, QStringLiteral("QVLE")));
    QCOMPARE(m_fresh->getLastModifyTime(), QString::number(kNowMs / 1000));

    // Labels are matched by name; the new ones follow in the document's order.
    const QVector<QPair<QString, QString>> frozenLabels = labelsOf(
        compact(parseObject(frozen(QStringLiteral("FormatExport.qvle")).mid(kBom.size())).value("Labels").toArray()));
    QCOMPARE(frozenLabels.size(), 7);
    QVector<QPair<QString, QString>> labelsAfter = labelsOf(m_fresh->getAllLabelsData());
    QCOMPARE(labelsAfter.mid(0, labelsBefore.size()), labelsBefore);
    QHash<QString, QString> idOfName;
    for (const auto& label : labelsAfter) {
        idOfName.insert(label.second, label.first);
    }
    QStringList added;
    for (const auto& label : frozenLabels) {
        QVERIFY2(idOfName.contains(label.second), qPrintable(label.second));
        if (std::find_if(labelsBefore.begin(), labelsBefore.end(),
                         [&](const auto& l) { return l.second == label.second; })
            == labelsBefore.end()) {
            added << label.second;
        }
    }
    QStringList addedAfter;
    for (const auto& label : labelsAfter.mid(labelsBefore.size())) {
        addedAfter << label.second;
    }
    QCOMPARE(addedAfter, added);

    // Every record once more, new, out of the trash, unstarred, naming the same labels.
    QHash<QString, QString> idMap;
    for (const auto& label : frozenLabels) {
        idMap.insert(label.first, idOfName.value(label.second));
    }
    const QJsonArray frozenList = frozenRecords();
    const QJsonArray after = parseArray(m_fresh->getAllPasswordData());
    QCOMPARE(after.size(), recordsBefore.size() + frozenList.size());
    for (int i = 0; i < frozenList.size(); ++i) {
        QJsonObject expected = frozenList.at(i).toObject();
        QStringList labels = expected.value("Labels").toString().split(QLatin1Char(','));
        for (QString& id : labels) {
            id = idMap.value(id, id);
        }
        expected.insert("Labels", labels.join(QLatin1Char(',')));
        expected.insert("Deleted", "0");
        expected.insert("Star", "0");
        QJsonObject actual = after.at(recordsBefore.size() + i).toObject();
        QVERIFY(actual.value("ID").toString().toInt()
                > after.at(recordsBefore.size() + i - 1).toObject().value("ID").toString().toInt());
        expected.remove("ID");
        actual.remove("ID");
        QCOMPARE(compact(actual), compact(expected));
    }
}

void TestFrozenFormats::csvExportImportsIntoFreshVault()
{
    const QString path = m_dir->filePath(QStringLiteral("in.csv"));
    QVERIFY(writeFile(path, frozen(QStringLiteral("FormatExport.csv"))));
    createFreshVault();
    // The fresh vault's sample records are in the frozen vault too: the import
    // skips records a vault holds already, so they go first.
    for (const QJsonValue& sample : parseArray(m_fresh->getAllPasswordData())) {
        QVERIFY(m_fresh->deletePasswordData(sample.toObject().value("ID").toString()));
    }
    const QString labelsBefore = m_fresh->getAllLabelsData();
    const QJsonArray recordsBefore = parseArray(m_fresh->getAllPasswordData());
    QVERIFY(m_fresh->importFromFile(path, QStringLiteral("CSV")));
    QCOMPARE(m_fresh->getLastModifyTime(), QString::number(kNowMs / 1000));
    QCOMPARE(m_fresh->getAllLabelsData(), labelsBefore);

    // One record per exported line (the "-4" record was not exported): title,
    // fields as generic fields, notes; the import's icon, colour and time.
    QJsonArray expected;
    for (const QJsonValue& entry : frozenRecords()) {
        const QJsonObject record = entry.toObject();
        if (record.value("Labels").toString() == QLatin1String("-4")) {
            continue;
        }
        const QJsonObject body = record.value("Fields").toObject();
        QJsonArray fields;
        for (const QJsonValue& f : body.value("Fields").toArray()) {
            fields.append(QJsonObject { { "Title", f.toObject().value("Title") },
                                        { "Type", "6" },
                                        { "value", f.toObject().value("value") },
                                        { "expiredatas", "0" } });
        }
        QJsonObject fieldsObject { { "Fields", fields } };
        QJsonArray notes;
        for (const QJsonValue& n : body.value("Note").toArray()) {
            if (!SystemUtils::FromBase64Utf8(n.toObject().value("Text").toString()).isEmpty()) {
                notes.append(n);
            }
        }
        if (!notes.isEmpty()) {
            fieldsObject.insert("Note", notes);
        }
        expected.append(QJsonObject { { "Title", record.value("Title") },
                                      { "Deleted", "0" },
                                      { "Star", "0" },
                                      { "Labels", "" },
                                      { "IconBGColor", "#008000" },
                                      { "Icon", QVLDefaultIcon::dataUrl() },
                                      { "TimeStamp", QString::number(kNowMs) },
                                      { "ExternSeting", "" },
                                      { "Fields", fieldsObject } });
    }
    QCOMPARE(expected.size(), 11);
    const QJsonArray after = parseArray(m_fresh->getAllPasswordData());
    QCOMPARE(after.size(), recordsBefore.size() + expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QJsonObject actual = after.at(recordsBefore.size() + i).toObject();
        actual.remove("ID");
        QCOMPARE(compact(actual), compact(expected.at(i)));
    }
}

QUIVERLOCK_TEST_CORE_MAIN(TestFrozenFormats)
#include "TestFrozenFormats.moc"
