// Import of CSV files and export documents into a real vault, and the round
// trips through the two exports.
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLClock.h"
#include "vault/QVLCsv.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"
#include "vault/QVLImport.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLPassword.h"
#include "vault/QVLTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

const qint64 kStartMs = 1700000000000;
const QString kPassword = QStringLiteral("vault password");

// A record as the test compares it: title, (field title, value) pairs, notes.
struct Plain
{
    QString title;
    QStringList fields; // title, value, title, value, ...
    QStringList notes;
    bool operator==(const Plain& o) const { return title == o.title && fields == o.fields && notes == o.notes; }
};

char* toString(const Plain& p)
{
    return QTest::toString(QStringList { p.title } + QStringList { p.fields.join('|') } + p.notes);
}

Plain plainOf(const QJsonObject& record)
{
    Plain p;
    p.title = record.value("Title").toString();
    const QJsonObject body = record.value("Fields").toObject();
    for (const QJsonValue& f : body.value("Fields").toArray()) {
        p.fields << f.toObject().value("Title").toString() << f.toObject().value("value").toString();
    }
    for (const QJsonValue& n : body.value("Note").toArray()) {
        p.notes << SystemUtils::FromBase64Utf8(n.toObject().value("Text").toString());
    }
    return p;
}

QJsonArray parseArray(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QJsonObject recordOf(const Plain& p, const QString& labels = QString())
{
    QJsonArray fields;
    for (int i = 0; i + 1 < p.fields.size(); i += 2) {
        fields.append(QJsonObject {
            { "Title", p.fields.at(i) }, { "Type", "1" }, { "value", p.fields.at(i + 1) }, { "expiredatas", "0" } });
    }
    QJsonObject body { { "Fields", fields } };
    if (!p.notes.isEmpty()) {
        QJsonArray notes;
        for (const QString& n : p.notes) {
            notes.append(QJsonObject { { "Text", SystemUtils::ToBase64Utf8(n) } });
        }
        body.insert("Note", notes);
    }
    return QJsonObject { { "Title", p.title }, { "Labels", labels },    { "IconBGColor", "#abcdef" },
                         { "Icon", "data:x" }, { "TimeStamp", "1234" }, { "ExternSeting", "{\"k\":1}" },
                         { "Fields", body } };
}

QString arrayText(const QJsonArray& a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

} // namespace

Q_DECLARE_METATYPE(Plain)

class TestQVLImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typeIsComparedExactly_data();
    void typeIsComparedExactly();
    void csvRecordTemplate();
    void csvRows_data();
    void csvRows();
    void csvWithoutRecordsFails_data();
    void csvWithoutRecordsFails();
    void csvRoundTrip();
    void documentRoundTrip();
    void brokenDocument_data();
    void brokenDocument();
    void failureHalfWayChangesNothing_data();
    void failureHalfWayChangesNothing();
    void otherManagers_data();
    void otherManagers();
    void firstLineOfOwnFormIsARecord();
    void duplicatesOfOwnFormAreSkipped();
    void previewWritesNothing();
    void exportForManagersReadsBack();
    void csvEncodings_data();
    void csvEncodings();
    void filesRefusedUnread_data();
    void filesRefusedUnread();
    void deeplyNestedFieldsRefused();
    void wideHeader();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    QJsonArray records() { return parseArray(m_vault->getAllPasswordData()); }
    QString snapshot()
    {
        return m_vault->getAllPasswordData() + m_vault->getAllLabelsData() + m_vault->getLastModifyTime();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QVLData> m_vault;
    qint64 m_nowMs = kStartMs;
};

void TestQVLImport::initTestCase()
{
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();
    QVLClock::setSource([this] { return m_nowMs; });
}

void TestQVLImport::init()
{
    m_nowMs = kStartMs;
    QVLPassword::instance().clearKey();
    m_dir = std::make_unique<QTemporaryDir>();
    m_vault = std::make_unique<QVLData>(m_dir->filePath("Data.qvld"));
    QVERIFY(m_vault->createNewQVLData("me@example.org", QString(), kPassword));
    m_nowMs += 60000; // imports happen a minute after creation
}

void TestQVLImport::cleanup()
{
    m_vault.reset();
    m_dir.reset();
}

QString TestQVLImport::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        return QString();
    }
    return path;
}

void TestQVLImport::typeIsComparedExactly_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("imported");
    QTest::newRow("CSV") << "CSV" << true;
    QTest::newRow("csv") << "csv" << false;
    QTest::newRow("qvle") << "qvle" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("QVLE on a CSV file") << "QVLE" << false;
}

void TestQVLImport::typeIsComparedExactly()
{
    QFETCH(QString, type);
    QFETCH(bool, imported);
    const QString csv = writeFile("a.csv", "Site,User,me\n");
    const QString before = snapshot();
    QCOMPARE(m_vault->importFromFile(csv, type), imported);
    if (!imported) {
        QCOMPARE(snapshot(), before);
    }
    QVERIFY(!m_vault->importFromFile(m_dir->filePath("missing.csv"), "CSV"));
}

void TestQVLImport::csvRecordTemplate()
{
    const QString csv = writeFile("one.csv", "\"Site\",\"User\",\"me\",\"Password\",\"p\"\r\n");
    QVERIFY(m_vault->importFromFile(csv, "CSV"));
    const QJsonObject r = records().last().toObject();
    QCOMPARE(r.value("Title").toString(), QStringLiteral("Site"));
    QCOMPARE(r.value("Deleted").toString(), QStringLiteral("0"));
    QCOMPARE(r.value("Star").toString(), QStringLiteral("0"));
    QCOMPARE(r.value("Labels").toString(), QString());
    QCOMPARE(r.value("IconBGColor").toString(), QStringLiteral("#008000"));
    QCOMPARE(r.value("TimeStamp").toString(), QString::number(m_nowMs));
    QCOMPARE(r.value("ExternSeting").toString(), QString());
    QCOMPARE(m_vault->getLastModifyTime(), QString::number(m_nowMs / 1000));
    for (const QJsonValue& f : r.value("Fields").toObject().value("Fields").toArray()) {
        QCOMPARE(f.toObject().value("Type").toString(), QStringLiteral("6"));
        QCOMPARE(f.toObject().value("expiredatas").toString(), QStringLiteral("0"));
    }
    QVERIFY(!r.value("Fields").toObject().contains("Note"));

    // The default icon: the program's 48 x 48 logo with transparency as a data address, small
    // enough that a record's copy of it costs less than its fields.
    const QString icon = r.value("Icon").toString();
    QCOMPARE(icon, QVLDefaultIcon::dataUrl());
    QVERIFY(icon.startsWith(QLatin1String("data:image/png;base64,")));
    const QImage image = QImage::fromData(QByteArray::fromBase64(icon.mid(22).toLatin1()), "PNG");
    QCOMPARE(image.size(), QSize(48, 48));
    QVERIFY(image.hasAlphaChannel());
    QFile logo(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/ui/images/logo48.png"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray::fromBase64(icon.mid(22).toLatin1()), logo.readAll());
    QVERIFY2(icon.size() < 512, qPrintable(QString::number(icon.size())));

    // The exact template text.
    QCOMPARE(QVLImport_CSV::recordText("T\"1", { { "a", "b" } }, { "n" }),
             QStringLiteral("{\"Title\":\"T\\\"1\",\"Deleted\":\"0\",\"Star\":\"0\",\"Labels\":\"\","
                            "\"IconBGColor\":\"#008000\",\"Icon\":\"")
                 + icon
                 + QStringLiteral("\",\"TimeStamp\":\"\",\"ExternSeting\":\"\",\"Fields\":{\"Fields\":[{\"Title\":"
                                  "\"a\",\"Type\":\"6\",\"value\":\"b\",\"expiredatas\":\"0\"}],\"Note\":[{\"Text\":"
                                  "\"bg==\"}]}}"));
}

void TestQVLImport::csvRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QVector<Plain>>("expected");
    const auto one = [](const Plain& p) { return QVector<Plain> { p }; };

    QTest::newRow("export line: fields and a note")
        << QByteArray("\"T\",\"User\",\"me\",\"Password\",\"pw\",\"Note\",\"hello\" \r\n")
        << one({ "T", { "User", "me", "Password", "pw" }, { "hello" } });
    QTest::newRow("export line: fields, no note")
        << QByteArray("\"T\",\"User\",\"me\" \r\n") << one({ "T", { "User", "me" }, {} });
    QTest::newRow("export line: no fields") << QByteArray("\"T\",\r\n") << one({ "T", {}, {} });
    QTest::newRow("export line: two notes") << QByteArray("\"T\",\"a\",\"b\",\"Note\",\"n1\",\"Note\",\"n2\" \r\n")
                                            << one({ "T", { "a", "b" }, { "n1", "n2" } });
    QTest::newRow("Windows line end CR CR LF")
        << QByteArray("\"T\",\"a\",\"b\" \r\r\n") << one({ "T", { "a", "b" }, {} });
    QTest::newRow("one cell") << QByteArray("Only title\n") << one({ "Only title", {}, {} });
    QTest::newRow("two cells: the second is a note") << QByteArray("T,remember\n") << one({ "T", {}, { "remember" } });
    QTest::newRow("odd cells: the last is a note")
        << QByteArray("T,a,b,c,d,last\n") << one({ "T", { "a", "b", "c", "d" }, { "last" } });
    QTest::newRow("field title without a value") << QByteArray("T,a,b,c,\n") << one({ "T", { "a", "b", "c", "" }, {} });
    QTest::newRow("quotes in unquoted cells are dropped")
        << QByteArray("Ti\"tle,a\"b,c\n") << one({ "Title", { "ab", "c" }, {} });
    QTest::newRow("doubled quotes, commas and line breaks in quoted cells")
        << QByteArray("\"a \"\"quoted\"\" title\",\"x,y\",\"line 1\r\nline 2\"\n")
        << one({ "a \"quoted\" title", { "x,y", "line 1\r\nline 2" }, {} });
    QTest::newRow("quotes written undoubled by older exports are dropped")
        << QByteArray("\"say \"hi\" there\",\"k\",\"v \"x\"\" \r\n") << one({ "say hi there", { "k", "v x" }, {} });
    QTest::newRow("blanks kept inside, dropped around quotes")
        << QByteArray(" \"T\" , x , \" y \"\n") << one({ "T", { " x ", " y " }, {} });
    QTest::newRow("empty and blank lines skipped")
        << QByteArray("\n\r\nA,b,c\n   \n,,\nB\n") << QVector<Plain> { { "A", { "b", "c" }, {} }, { "B", {}, {} } };
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF\"T\",\r\n") << one({ "T", {}, {} });
    QTest::newRow("field and value that look like a header stay a record")
        << QByteArray("Gmail,Username,me,Password,pw\n")
        << one({ "Gmail", { "Username", "me", "Password", "pw" }, {} });
}

void TestQVLImport::csvRows()
{
    QFETCH(QByteArray, csv);
    QFETCH(QVector<Plain>, expected);
    const int before = records().size();
    QVERIFY(m_vault->importFromFile(writeFile("rows.csv", csv), "CSV"));
    const QJsonArray all = records();
    QCOMPARE(all.size(), before + expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(plainOf(all.at(before + i).toObject()), expected.at(i));
    }
}

void TestQVLImport::csvWithoutRecordsFails_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("empty lines") << QByteArray("\n\n\r\n\r\n");
    QTest::newRow("header only") << QByteArray("name,url,username,password\n");
}

void TestQVLImport::csvWithoutRecordsFails()
{
    QFETCH(QByteArray, csv);
    const QString before = snapshot();
    QVERIFY(!m_vault->importFromFile(writeFile("empty.csv", csv), "CSV"));
    QCOMPARE(snapshot(), before);
}

void TestQVLImport::csvRoundTrip()
{
    const QVector<Plain> originals {
        { "plain", { "User", "me", "Password", "pw" }, { "a note" } },
        { "with, comma", { "a,b", "c,d,e" }, { "note, with comma" } },
        { "with \"quotes\"", { "\"", "say \"hi\"", "\"\"", "" }, { "\"quoted note\"" } },
        { "line\r\nbreaks", { "multi\nline", "one\r\ntwo\rthree" }, { "first\r\nsecond\n" } },
        { " blanks ", { " lead", "trail " }, { "  " } },
        { QString::fromUtf8("中文 ✓"),
          { QString::fromUtf8("用户"), QString::fromUtf8("密码 ü") },
          { QString::fromUtf8("备注") } },
        { "fields only", { "Note", "a field named like the note column", "x", "y" }, {} },
        { "two notes", {}, { "n1", "n2" } },
        { "no fields", {}, {} },
        { "", { "", "value of an untitled field" }, {} },
    };
    QSqlQuery(m_vault->database()).exec("DELETE FROM tb_password");
    QJsonArray input;
    for (const Plain& p : originals) {
        input.append(recordOf(p));
    }
    QVERIFY(m_vault->addPasswordData(arrayText(input)) > 0);
    const QString csv = m_dir->filePath("round.csv");
    QVERIFY(m_vault->exportToCSV(csv));

    QVLPassword::instance().clearKey();
    QVLData fresh(m_dir->filePath("Fresh.qvld"), QStringLiteral("fresh"));
    QVERIFY(fresh.createNewQVLData("fresh@example.org", QString(), kPassword));
    const int before = parseArray(fresh.getAllPasswordData()).size();
    QVERIFY(fresh.importFromFile(csv, "CSV"));
    const QJsonArray back = parseArray(fresh.getAllPasswordData());
    QCOMPARE(back.size(), before + originals.size());
    for (int i = 0; i < originals.size(); ++i) {
        Plain expected = originals.at(i);
        if (expected.title == "fields only") {
            // A last field titled like the note column reads back as a note:
            // the one shape the line cannot tell apart.
            continue;
        }
        expected.notes.removeAll(QString()); // empty notes are not kept
        QCOMPARE(plainOf(back.at(before + i).toObject()), expected);
    }
    const Plain fieldsOnly = plainOf(back.at(before + 6).toObject());
    QCOMPARE(fieldsOnly.fields.mid(0, 2), (QStringList { "Note", "a field named like the note column" }));
}

void TestQVLImport::documentRoundTrip()
{
    // The exporting vault: a label deleted and a new one added, so its ids
    // differ from those of a fresh vault.
    QVERIFY(m_vault->deleteLabel("2"));
    QCOMPARE(m_vault->addNewLabel("short-lived"), 5);
    QVERIFY(m_vault->deleteLabel("5"));
    QCOMPARE(m_vault->addNewLabel("Travel"), 6);
    QJsonArray added { recordOf({ "Flight", { "Booking", "XY12" }, { "window seat" } }, "6,3"),
                       recordOf({ "Odd labels", {}, {} }, "-4") };
    QVERIFY(m_vault->addPasswordData(arrayText(added)) > 0);
    const QString document = m_dir->filePath("all.qvle");
    QVERIFY(m_vault->exportToQVLE(document));
    const QJsonArray exported = records();

    QVLPassword::instance().clearKey();
    QVLData fresh(m_dir->filePath("Fresh.qvld"), QStringLiteral("fresh"));
    QVERIFY(fresh.createNewQVLData("fresh@example.org", QString(), kPassword));
    // The fresh vault's sample records are the exporting vault's too: they
    // would be skipped as duplicates, so they go first.
    for (const QJsonValue& sample : parseArray(fresh.getAllPasswordData())) {
        QVERIFY(fresh.deletePasswordData(sample.toObject().value("ID").toString()));
    }
    const int before = 0;
    m_nowMs += 60000;
    QVERIFY(fresh.importFromFile(document, "QVLE"));
    QCOMPARE(fresh.getLastModifyTime(), QString::number(m_nowMs / 1000));

    // Labels matched by name: the fresh vault's own four, plus Travel.
    QCOMPARE(fresh.getAllLabelsData(),
             QStringLiteral("[{\"1\":\"Personal\"},\r\n{\"2\":\"Work\"},\r\n{\"3\":\"Finance\"},\r\n{\"4\":\"Social\"},"
                            "\r\n{\"5\":\"Travel\"}]"));
    const QJsonArray imported = parseArray(fresh.getAllPasswordData());
    QCOMPARE(imported.size(), before + exported.size());
    for (int i = 0; i < exported.size(); ++i) {
        QJsonObject a = exported.at(i).toObject();
        QJsonObject b = imported.at(before + i).toObject();
        QCOMPARE(b.value("Deleted").toString(), QStringLiteral("0"));
        QCOMPARE(b.value("Star").toString(), QStringLiteral("0"));
        for (const char* key : { "ID", "Deleted", "Star", "Labels" }) {
            a.remove(key);
            b.remove(key);
        }
        QCOMPARE(b, a);
    }
    // The records name the same labels as before: Travel (6 there, 5 here)
    // and Finance (3 in both); "-4" is no label and stays.
    QCOMPARE(imported.at(imported.size() - 2).toObject().value("Labels").toString(), QStringLiteral("5,3"));
    QCOMPARE(QVLImport_QVLE::mapLabelIds(" 6, 3;x 66 -4", { { "6", "5" }, { "3", "3" } }),
             QStringLiteral(" 5, 3;x 66 -4"));
    QCOMPARE(imported.last().toObject().value("Labels").toString(), QStringLiteral("-4"));

    // Into the vault it came from: labels stay as they are, and every
    // record is one the vault holds already.
    const QString labels = m_vault->getAllLabelsData();
    QVERIFY(m_vault->checkPassword("me@example.org", kPassword));
    const QVLImport::Outcome again = QVLImport::run(*m_vault, document, "QVLE");
    QVERIFY(again.ok);
    QCOMPARE(again.added, 0);
    QCOMPARE(again.skipped, exported.size());
    QCOMPARE(m_vault->getAllLabelsData(), labels);
    QCOMPARE(records().size(), exported.size());
}

void TestQVLImport::brokenDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("not JSON") << QByteArray("not a document");
    QTest::newRow("cut short") << QByteArray(
        "{ \r\n\"Labels\": \r\n [{\"1\":\"New label\"}],\r\n \"Passwords\": \r\n [{\"Ti");
    QTest::newRow("an array") << QByteArray("[]");
    QTest::newRow("labels not a list") << QByteArray("{\"Labels\":{\"1\":\"x\"},\"Passwords\":[]}");
    QTest::newRow("label with two members") << QByteArray("{\"Labels\":[{\"1\":\"New\",\"2\":\"Other\"}]}");
    QTest::newRow("label name not a text") << QByteArray("{\"Labels\":[{\"1\":[]}]}");
    QTest::newRow("passwords not a list") << QByteArray("{\"Labels\":[{\"9\":\"New\"}],\"Passwords\":\"x\"}");
    QTest::newRow("a record that is no object")
        << QByteArray("{\"Labels\":[{\"9\":\"New\"}],\"Passwords\":[{\"Title\":\"ok\"},42]}");
}

void TestQVLImport::brokenDocument()
{
    QFETCH(QByteArray, document);
    const QString before = snapshot();
    QVERIFY(!m_vault->importFromFile(writeFile("broken.qvle", document), "QVLE"));
    QCOMPARE(snapshot(), before);
}

void TestQVLImport::failureHalfWayChangesNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("CSV") << "CSV" << QByteArray("first,a,b\nboom,c,d\nthird,e,f\n");
    QTest::newRow("QVLE") << "QVLE"
                          << QByteArray("{\"Labels\":[{\"7\":\"Brand new\"}],\"Passwords\":[{\"Title\":\"first\"},"
                                        "{\"Title\":\"boom\"},{\"Title\":\"third\"}]}");
    QTest::newRow("QVLE, the last record fails")
        << "QVLE"
        << QByteArray("{\"Labels\":[{\"7\":\"Brand new\"}],\"Passwords\":[{\"Title\":\"first\"},"
                      "{\"Title\":\"boom\"}]}");
}

void TestQVLImport::failureHalfWayChangesNothing()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, content);
    // The database refuses the second record.
    QSqlQuery q(m_vault->database());
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_password WHEN NEW.Title = '%1' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(SystemUtils::ToBase64Utf8("boom"))));
    q.finish();
    const QString before = snapshot();
    QVERIFY(!m_vault->importFromFile(writeFile("half.txt", content), type));
    QCOMPARE(snapshot(), before);
}

void TestQVLImport::otherManagers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    for (const char* name :
         { "bitwarden", "keepassxc", "chrome", "firefox", "safari", "lastpass", "1password", "dashlane", "generic" }) {
        QTest::newRow(name) << QString(name) + ".csv"
                            << "CSV" << QString(name) + ".expected.json";
    }
    QTest::newRow("bitwarden json") << "bitwarden.json"
                                    << "JSON"
                                    << "bitwarden-json.expected.json";
}

// Each fixture is written from its format's documented column list, with
// commas, quotes, line breaks, Unicode and one-time codes inside values; the
// expected records beside it say what the user should find in the vault.
void TestQVLImport::otherManagers()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const QString dir = QStringLiteral(QUIVERLOCK_SOURCE_DIR "/tests/data/import/");
    QFile expectedFile(dir + expected);
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    const QJsonObject want = QJsonDocument::fromJson(expectedFile.readAll()).object();
    const QJsonArray wantRecords = want.value("records").toArray();

    const int before = records().size();
    const QVLImport::Outcome outcome = QVLImport::run(*m_vault, dir + file, type);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.format, want.value("format").toString());
    QCOMPARE(outcome.added, wantRecords.size());
    QCOMPARE(outcome.skipped, 0);

    QHash<QString, QString> labelNames;
    for (const QJsonValue& label : parseArray(m_vault->getAllLabelsData())) {
        const QJsonObject o = label.toObject();
        labelNames.insert(o.begin().key(), o.begin().value().toString());
    }
    const QJsonArray all = records();
    QCOMPARE(all.size(), before + wantRecords.size());
    for (int i = 0; i < wantRecords.size(); ++i) {
        const QJsonObject got = all.at(before + i).toObject();
        const QJsonObject w = wantRecords.at(i).toObject();
        QCOMPARE(got.value("Title").toString(), w.value("title").toString());
        QCOMPARE(got.value("Star").toString(), QString(w.value("star").toBool() ? "1" : "0"));
        QCOMPARE(got.value("Icon").toString(), QString()); // no program logo: the pages draw the first letter
        const qint64 time = qint64(w.value("time").toDouble());
        QCOMPARE(got.value("TimeStamp").toString(), QString::number(time > 0 ? time : m_nowMs));
        QStringList labels;
        for (const QString& id : got.value("Labels").toString().split(',', Qt::SkipEmptyParts)) {
            labels << labelNames.value(id, "?" + id);
        }
        QCOMPARE(labels, w.value("labels").toVariant().toStringList());
        QJsonArray fields;
        for (const QJsonValue& f : got.value("Fields").toObject().value("Fields").toArray()) {
            const QJsonObject o = f.toObject();
            QCOMPARE(o.value("expiredatas").toString(), QStringLiteral("0"));
            fields.append(QJsonArray { o.value("Title"), o.value("Type"), o.value("value") });
        }
        QCOMPARE(fields, w.value("fields").toArray());
        QCOMPARE(plainOf(got).notes, w.value("notes").toVariant().toStringList());
    }

    // The same file again adds nothing and says so.
    const QString after = snapshot();
    const QVLImport::Outcome again = QVLImport::run(*m_vault, dir + file, type);
    QVERIFY(again.ok);
    QCOMPARE(again.added, 0);
    QCOMPARE(again.skipped, wantRecords.size());
    QCOMPARE(snapshot(), after);
}

void TestQVLImport::firstLineOfOwnFormIsARecord()
{
    // Cells that happen to be column names do not make a header row.
    const QString csv = writeFile("own.csv",
                                  "\"Login\",\"Password\",\"password\" \r\n"
                                  "\"Name\",\"Username\",\"me\",\"Password\",\"pw\" \r\n");
    const int before = records().size();
    const QVLImport::Outcome outcome = QVLImport::run(*m_vault, csv, "CSV");
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.added, 2);
    const QJsonArray all = records();
    QCOMPARE(all.size(), before + 2);
    QCOMPARE(plainOf(all.at(before).toObject()), (Plain { "Login", { "Password", "password" }, {} }));
    QCOMPARE(plainOf(all.at(before + 1).toObject()), (Plain { "Name", { "Username", "me", "Password", "pw" }, {} }));
}

void TestQVLImport::duplicatesOfOwnFormAreSkipped()
{
    // Same title, user name, password and address: skipped, whatever else
    // differs; a record in the trash does not count.
    QJsonArray existing {
        recordOf({ "Mail", { "User name", "me", "Password", "pw", "URL", "https://m.example" }, { "old note" } }),
        recordOf({ "Gone", { "User", "x", "Password", "y" }, {} })
    };
    QVERIFY(m_vault->addPasswordData(arrayText(existing)) > 0);
    const QJsonArray stored = records();
    QJsonObject gone = stored.last().toObject();
    gone.insert("Deleted", "1");
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(gone).toJson())));

    const QString csv = writeFile("dups.csv",
                                  "\"Mail\",\"User name\",\"me\",\"Password\",\"pw\",\"URL\",\"https://m.example\","
                                  "\"Note\",\"other note\" \r\n"
                                  "\"Mail\",\"User name\",\"me\",\"Password\",\"pw2\" \r\n"
                                  "\"Gone\",\"User\",\"x\",\"Password\",\"y\" \r\n"
                                  "\"Gone\",\"User\",\"x\",\"Password\",\"y\" \r\n"
                                  "\"Wi-Fi\",\"Note\",\"upstairs\" \r\n"
                                  "\"Wi-Fi\",\"Note\",\"downstairs\" \r\n");
    const QVLImport::Outcome outcome = QVLImport::run(*m_vault, csv, "CSV");
    QVERIFY(outcome.ok);
    // The changed password, the trashed record once, and two notes of one
    // title (known by their content alone).
    QCOMPARE(outcome.added, 4);
    QCOMPARE(outcome.skipped, 2);
    QCOMPARE(records().size(), stored.size() + 4);

    // Asked to keep them, every row is added.
    QCOMPARE(QVLImport::run(*m_vault, csv, "CSV", true).added, 6);
}

void TestQVLImport::previewWritesNothing()
{
    const QString dir = QStringLiteral(QUIVERLOCK_SOURCE_DIR "/tests/data/import/");
    const QString before = snapshot();
    const QJsonObject preview
        = QJsonDocument::fromJson(QVLImport::preview(dir + "keepassxc.csv", "CSV", 2).toUtf8()).object();
    QCOMPARE(snapshot(), before);
    QVERIFY(preview.value("ok").toBool());
    QCOMPARE(preview.value("format").toString(), QStringLiteral("KeePassXC (CSV)"));
    QCOMPARE(preview.value("count").toInt(), 3);
    const QJsonArray shown = preview.value("records").toArray();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).toObject(),
             (QJsonObject { { "title", "Fastmail" },
                            { "user", "jane@example.com" },
                            { "url", "https://www.fastmail.com/login" },
                            { "labels", QJsonArray { "Internet/Mail" } },
                            { "star", false } }));
    QCOMPARE(shown.at(1).toObject().value("title").toString(), QStringLiteral("intranet.example.com"));

    const QJsonObject broken
        = QJsonDocument::fromJson(QVLImport::preview(dir + "keepassxc.csv", "QVLE", 2).toUtf8()).object();
    QVERIFY(!broken.value("ok").toBool());
    QCOMPARE(broken.value("count").toInt(), 0);
}

void TestQVLImport::exportForManagersReadsBack()
{
    const QString travel = QString::number(m_vault->addNewLabel("Travel"));
    QJsonObject record = recordOf({ "Airline \"Ü\", main", {}, { "seat 12A\nwindow", "second note" } }, travel);
    const auto field = [](const char* title, const char* type, const QString& value) {
        return QJsonObject { { "Title", title }, { "Type", type }, { "value", value }, { "expiredatas", "0" } };
    };
    QJsonObject body = record.value("Fields").toObject();
    body.insert("Fields",
                QJsonArray { field("User name", "1", "ann"), field("Password", "2", "p,\"w\"\n2"),
                             field("Website", "3", "https://fly.example"),
                             field("Website", "3", "https://m.fly.example"),
                             field("One-time code", "7", "otpauth://totp/Fly:ann?secret=JBSWY3DPEHPK3PXP"),
                             field("Frequent flyer", "6", "FF 123") });
    record.insert("Fields", body);
    QVERIFY(m_vault->addPasswordData(arrayText({ record })) > 0);
    QJsonObject starred = records().last().toObject();
    starred.insert("Star", "1");
    QVERIFY(m_vault->updatePasswordData(QString::fromUtf8(QJsonDocument(starred).toJson())));

    const QString file = m_dir->filePath("managers.csv");
    QVERIFY(m_vault->exportForManagersTo(file));
    // Readable by the user alone: no group or other bits.
    QCOMPARE(int(QFile::permissions(file) & 0x0077), 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\"folder\",\"favorite\",\"type\",\"name\",\"notes\",\"fields\",\"login_uri\","
                             "\"login_username\",\"login_password\",\"login_totp\"\r\n"));
    QVERIFY(bytes.contains("\r\n\"Travel\",\"1\",\"login\",\"Airline \"\"\xC3\x9C\"\", main\",\"seat 12A\nwindow\n\n"
                           "second note\",\"Frequent flyer: FF 123\",\"https://fly.example,https://m.fly.example\","
                           "\"ann\",\"p,\"\"w\"\"\n2\",\"otpauth://totp/Fly:ann?secret=JBSWY3DPEHPK3PXP\"\r\n"));

    // Read back as another manager's file: the same record, by meaning.
    QVLPassword::instance().clearKey();
    QVLData fresh(m_dir->filePath("Fresh.qvld"), QStringLiteral("fresh"));
    QVERIFY(fresh.createNewQVLData("fresh@example.org", QString(), kPassword));
    const int before = parseArray(fresh.getAllPasswordData()).size();
    const QVLImport::Outcome outcome = QVLImport::run(fresh, file, "CSV");
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.format, QStringLiteral("Bitwarden (CSV)"));
    QCOMPARE(outcome.skipped, before); // the sample records, exported too
    const QJsonObject back = parseArray(fresh.getAllPasswordData()).last().toObject();
    QCOMPARE(back.value("Title").toString(), QStringLiteral("Airline \"Ü\", main"));
    QCOMPARE(back.value("Star").toString(), QStringLiteral("1"));
    QVERIFY(
        fresh.getAllLabelsData().contains(QStringLiteral("{\"%1\":\"Travel\"}").arg(back.value("Labels").toString())));
    QCOMPARE(plainOf(back),
             (Plain { "Airline \"Ü\", main",
                      { "User name", "ann", "Password", "p,\"w\"\n2", "Website", "https://fly.example", "Website",
                        "https://m.fly.example", "One-time code", "otpauth://totp/Fly:ann?secret=JBSWY3DPEHPK3PXP",
                        "Frequent flyer", "FF 123" },
                      { "seat 12A\nwindow\n\nsecond note" } }));
}

void TestQVLImport::csvEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password"); // the value read; "" when the file is refused
    const QByteArray head = "Site,Password,";
    const QString umlauts = QStringLiteral("p\u00e4\u00df\u20ac");
    const QByteArray utf8 = umlauts.toUtf8();
    QTest::newRow("UTF-8") << QByteArray(head + utf8 + "\n") << umlauts;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" + head + utf8 + "\n") << umlauts;
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromLatin1(head) + umlauts + QLatin1Char('\n');
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with a mark") << utf16 << umlauts;
    // Not UTF-8: the legacy Windows encoding (0x80 is the euro sign there).
    QTest::newRow("Latin-1 / Windows-1252") << QByteArray(head + "p\xE4\xDF\x80\n") << umlauts;
    QTest::newRow("marked UTF-8 that is not") << QByteArray("\xEF\xBB\xBF" + head + "p\xE4\n") << QString();
    QTest::newRow("UTF-16 without a mark") << utf16.mid(2) << QString();
}

void TestQVLImport::csvEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    const QString before = snapshot();
    const bool imported = m_vault->importFromFile(writeFile("enc.csv", content), "CSV");
    QCOMPARE(imported, !password.isEmpty());
    if (!imported) {
        QCOMPARE(m_vault->lastFileError(), QVLImport::kErrorEncoding);
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(m_vault->lastFileError(), QString());
    const Plain p = plainOf(records().last().toObject());
    QCOMPARE(p.title, QStringLiteral("Site"));
    QCOMPARE(p.fields.value(1), password);
    QVERIFY(!snapshot().contains(QChar::ReplacementCharacter));
}

void TestQVLImport::filesRefusedUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("above 100 MB") << "large" << QVLImport::kErrorTooLarge;
    QTest::newRow("a FIFO") << "fifo" << QVLImport::kErrorNotRegular;
    QTest::newRow("a folder") << "folder" << QVLImport::kErrorNotRegular;
    QTest::newRow("missing") << "missing" << QVLImport::kErrorMissing;
}

void TestQVLImport::filesRefusedUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = m_dir->filePath("in.csv");
    if (kind == QLatin1String("large")) {
        // Sparse: its size is above the limit, its blocks are not written.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("Site,User,me\n") > 0);
        QVERIFY(f.resize(QVLTextFile::kMaxBytes + 1));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0); // nobody writes: a read would hang
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    const QString before = snapshot();
    for (const QString& type : { QStringLiteral("CSV"), QStringLiteral("QVLE") }) {
        QVERIFY(!m_vault->importFromFile(path, type));
        QCOMPARE(m_vault->lastFileError(), error);
    }
    QCOMPARE(snapshot(), before);

    // A file just under the limit is read.
    if (kind == QLatin1String("large")) {
        QFile f(path);
        QVERIFY(f.resize(1000));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write("Site,User,me\n") > 0);
        f.close();
        QVERIFY(m_vault->importFromFile(path, "CSV"));
    }
}

void TestQVLImport::deeplyNestedFieldsRefused()
{
    // Fields nested hundreds of levels deep would be stored and then listed
    // as unreadable: the document is refused whole.
    QByteArray nested = "{}";
    for (int i = 0; i < 300; ++i) {
        nested = "{\"a\":" + nested + "}";
    }
    const QByteArray document = "{\"Labels\":[{\"7\":\"New\"}],\"Passwords\":[{\"Title\":\"fine\"},"
                                "{\"Title\":\"deep\",\"Fields\":"
        + nested + "}]}";
    const QString before = snapshot();
    QVERIFY(!m_vault->importFromFile(writeFile("deep.qvle", document), "QVLE"));
    QCOMPARE(m_vault->lastFileError(), QVLImport::kErrorTooDeep);
    QCOMPARE(snapshot(), before);
    // A Bitwarden export nested as deep is refused the same way, before it is parsed.
    const QByteArray bitwarden = "{\"encrypted\":false,\"folders\":[],\"items\":[{\"type\":1,\"name\":\"deep\","
                                 "\"login\":{\"username\":\"u\",\"password\":\"p\"},\"x\":"
        + nested + "}]}";
    const QString json = writeFile("deep.json", bitwarden);
    QString error;
    QVERIFY(!QVLImport::run(*m_vault, json, "JSON", false, &error).ok);
    QCOMPARE(error, QVLImport::kErrorTooDeep);
    QCOMPARE(snapshot(), before);
    QVERIFY(!QJsonDocument::fromJson(QVLImport::preview(json, "JSON", 5).toUtf8()).object().value("ok").toBool());
    // Nor does a page's add or update store such a record.
    const QString deep
        = QStringLiteral("[{\"Title\":\"deep\",\"Fields\":") + QString::fromLatin1(nested) + QStringLiteral("}]");
    const QString recordsBefore = m_vault->getAllPasswordData();
    QCOMPARE(m_vault->addPasswordData(deep), -1);
    QCOMPARE(m_vault->getAllPasswordData(), recordsBefore);

    // Ordinary nesting (a record's fields are a few levels deep) goes in.
    QVERIFY(
        m_vault->importFromFile(writeFile("ok.qvle",
                                          "{\"Labels\":[],\"Passwords\":[{\"Title\":\"fine\",\"Fields\":{\"Fields\":[{"
                                          "\"Title\":\"u\",\"value\":\"v\"}],\"x\":{\"y\":[[1]]}}}]}"),
                                "QVLE"));
    QCOMPARE(records().last().toObject().value("Title").toString(), QStringLiteral("fine"));
}

void TestQVLImport::wideHeader()
{
    // A known header followed by many columns of no known meaning: each row
    // under it is read by its own cells, the header's columns worked out once.
    QByteArray csv = "name,url,username,password,note";
    for (int i = 5; i < 20000; ++i) {
        csv += ",Extra";
    }
    csv += "\n";
    for (int r = 0; r < 50; ++r) {
        const QByteArray n = QByteArray::number(r);
        csv += "Site" + n + ",,me,pw" + n + ",note" + n + ",,,x" + n + "\n";
    }
    const int before = records().size();
    QVERIFY(m_vault->importFromFile(writeFile("wide.csv", csv), "CSV"));
    QCOMPARE(records().size(), before + 50);
    const Plain p = plainOf(records().last().toObject());
    QCOMPARE(p.title, QStringLiteral("Site49"));
    QCOMPARE(p.fields, (QStringList { "User name", "me", "Password", "pw49", "Extra", "x49" }));
    QCOMPARE(p.notes, (QStringList { "note49" }));
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLImport)
#include "TestQVLImport.moc"
