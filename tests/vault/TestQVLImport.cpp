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

    // The default icon: the program's 48 x 48 RGBA logo as a data address.
    const QString icon = r.value("Icon").toString();
    QCOMPARE(icon, QVLDefaultIcon::dataUrl());
    QVERIFY(icon.startsWith(QLatin1String("data:image/png;base64,")));
    const QImage image = QImage::fromData(QByteArray::fromBase64(icon.mid(22).toLatin1()), "PNG");
    QCOMPARE(image.size(), QSize(48, 48));
    QVERIFY(image.hasAlphaChannel());
    QFile logo(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/ui/images/logo48.png"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray::fromBase64(icon.mid(22).toLatin1()), logo.readAll());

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
    QTest::newRow("header: name,url,username,password,note")
        << QByteArray("name,url,username,password,note\r\n"
                      "Example,https://example.com/,me@example.com,\"p,w\"\"d\",\"two\nlines\"\r\n"
                      ",https://no-name.example/,u,p,\r\n")
        << QVector<Plain> { { "Example",
                              { "url", "https://example.com/", "username", "me@example.com", "password", "p,w\"d" },
                              { "two\nlines" } },
                            { "https://no-name.example/",
                              { "url", "https://no-name.example/", "username", "u", "password", "p" },
                              {} } };
    QTest::newRow("header: quoted, other columns")
        << QByteArray("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                      "\"Root\",\"Bank\",\"jane\",\"x\",\"\",\"pin 1234\"\n")
        << one({ "Bank", { "Group", "Root", "Username", "jane", "Password", "x" }, { "pin 1234" } });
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
    const int before = parseArray(fresh.getAllPasswordData()).size();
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

    // Into the vault it came from: labels stay as they are, records come once more.
    const QString labels = m_vault->getAllLabelsData();
    QVERIFY(m_vault->checkPassword("me@example.org", kPassword));
    QVERIFY(m_vault->importFromFile(document, "QVLE"));
    QCOMPARE(m_vault->getAllLabelsData(), labels);
    QCOMPARE(records().size(), 2 * exported.size());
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
    // A header of many known columns (the notes column repeated): each row
    // under it is read by its own cells, the header's columns worked out once.
    QByteArray csv = "Title,Password";
    for (int i = 2; i < 20000; ++i) {
        csv += ",Notes";
    }
    csv += "\n";
    for (int r = 0; r < 50; ++r) {
        csv += "Site" + QByteArray::number(r) + ",pw" + QByteArray::number(r) + ",,,note" + QByteArray::number(r)
            + "\n";
    }
    const int before = records().size();
    QVERIFY(m_vault->importFromFile(writeFile("wide.csv", csv), "CSV"));
    QCOMPARE(records().size(), before + 50);
    const Plain p = plainOf(records().last().toObject());
    QCOMPARE(p.title, QStringLiteral("Site49"));
    QCOMPARE(p.fields, (QStringList { "Password", "pw49" }));
    QCOMPARE(p.notes, (QStringList { "note49" }));
}

QUIVERLOCK_TEST_CORE_MAIN(TestQVLImport)
#include "TestQVLImport.moc"
