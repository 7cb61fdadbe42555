// The program that made the Format* files beside it, kept as their record.
// It is not built. It ran once, on the code of the commit that added these
// files, and its output was committed as it came out. Running it again gives
// other files (SQLCipher salts every new file at random): never replace the
// committed files with new output, least of all to make a test pass.
//
// It ran as: MakeFormatFiles /lcn=en-US <output folder>, with the English
// language files beside it and the clock pinned below.
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLClock.h"
#include "vault/QVLData.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

// 2023-11-14 22:13:20 UTC.
qint64 g_nowMs = 1700000000000;

const QString kEmail = QStringLiteral("Frozen.Owner@Example.ORG");
const QString kFirstPassword = QStringLiteral("first master password");
const QString kPassword = QStringLiteral("Frozen-Master-2023 \u2713");
// A 1 x 1 RGBA PNG.
const QString kIcon = QStringLiteral(
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

QJsonObject field(const QString& title, const QString& type, const QString& value,
                  const QString& expire = QStringLiteral("0"))
{
    return QJsonObject { { "Title", title }, { "Type", type }, { "value", value }, { "expiredatas", expire } };
}

QJsonObject note(const QString& text)
{
    return QJsonObject { { "Text", SystemUtils::ToBase64Utf8(text) } };
}

QJsonObject record(const QString& title, const QString& labels, const QString& color, const QString& icon,
                   const QJsonValue& timeStamp, const QString& extern_, const QJsonObject& fields)
{
    return QJsonObject { { "Title", title },  { "Labels", labels },       { "IconBGColor", color },
                         { "Icon", icon },    { "TimeStamp", timeStamp }, { "ExternSeting", extern_ },
                         { "Fields", fields } };
}

QString arrayText(const QJsonObject& one)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { one }).toJson(QJsonDocument::Compact));
}

bool check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
    }
    return ok;
}

// Every row of every table as the driver gives it: per column the SQLite
// storage class and the value as text (null for NULL); and the plain fields
// text of every password record.
QByteArray dump(QVLData& vault)
{
    QSqlQuery q(vault.database());
    QJsonObject out;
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
    QJsonObject plain;
    q.exec(QStringLiteral("SELECT id, Fields FROM tb_password ORDER BY id"));
    while (q.next()) {
        plain.insert(q.value(0).toString(), QVLPassword::instance().decrypt(q.value(1).toString()));
    }
    out.insert("plainFields", plain);
    return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().last();
    AppSettings::setValue(QStringLiteral("Lng"), QStringLiteral("en"));
    KAZLng::instance().reset();
    QVLClock::setSource([] { return g_nowMs; });
    const auto advance = [](qint64 ms) { g_nowMs += ms; };

    const QString path = folder + QStringLiteral("/FormatVault.qvld");
    QFile::remove(path);
    QVLData vault(path, QStringLiteral("make"));
    bool ok = check(vault.createNewQVLData(kEmail, QStringLiteral("+49 30 1234567"), kFirstPassword), "create");

    // Labels: 1-4 from the samples; 5, 6, 8 added; 7 added and deleted; 4 renamed.
    advance(1000);
    ok = ok && check(vault.addNewLabel(QString::fromUtf8("旅行 ✈ Travel")) == 5, "label 5");
    ok = ok && check(vault.addNewLabel(QStringLiteral("Quotes \"and\", commas")) == 6, "label 6");
    ok = ok && check(vault.addNewLabel(QStringLiteral("short-lived")) == 7, "label 7");
    ok = ok && check(vault.deleteLabel(QStringLiteral("7")), "delete label 7");
    ok = ok && check(vault.addNewLabel(QStringLiteral("Zuletzt")) == 8, "label 8");
    ok = ok && check(vault.renameLabel(QStringLiteral("4"), QStringLiteral("Social, \"friends\"")), "rename label");
    ok = ok && check(vault.addFieldData(QStringLiteral("PIN")), "field name 1");
    ok = ok && check(vault.addFieldData(QString::fromUtf8("安全码")), "field name 2");
    ok = ok && check(vault.addFieldData(QStringLiteral("Card \"number\"")), "field name 3");

    // Records: 1-5 from the samples, then these.
    advance(1000);
    const QJsonObject everyType {
        { "Fields",
          QJsonArray { field("Name", "1", "Jane \"JD\" Doe, Jr."), field("Password", "2", "p@ss, \"w0rd\"\nline 2"),
                       field("Website", "3", "https://example.com/?a=1&b=2"),
                       field("E-mail", "4", "jane@example.com", "1735689600"), field("PIN", "5", "0042"),
                       field("Imported", "6", "generic value"),
                       field(QString::fromUtf8("密码 (Chinese)"), "2", QString::fromUtf8("密码🔑 \\ back\\slash")) } },
        { "Note",
          QJsonArray { note("First note, line 1\nline 2 with \"quotes\""), note(QString::fromUtf8("第二条笔记 ✓")) } }
    };
    ok = ok
        && check(vault.addPasswordData(arrayText(
                     record(QString::fromUtf8("Every field type — ünïcödé"), "2,5", "#FF5722", kIcon, "1600000000123",
                            QString::fromUtf8("{\"favourite\":true,\"text\":\"ü \\\"q\\\"\"}"), everyType)))
                     == 6,
                 "record 6");
    advance(1000);
    const QJsonObject oneField { { "Fields", QJsonArray { field("User", "1", "someone") } } };
    ok = ok
        && check(vault.addPasswordData(
                     arrayText(record(QString::fromUtf8("Starred: 星标"), "1", "#008000", "", "", "", oneField)))
                     == 7,
                 "record 7");
    advance(1000);
    ok = ok
        && check(vault.addPasswordData(arrayText(record("In the trash", "3", "#9E9E9E", "", "", "", oneField))) == 8,
                 "record 8");
    advance(1000);
    ok = ok
        && check(vault.addPasswordData(arrayText(record("Empty fields", "", "#123456", "", "", "", QJsonObject())))
                     == 9,
                 "record 9");
    advance(1000);
    ok = ok
        && check(vault.addPasswordData(arrayText(record("Hidden from CSV", "-4", "#000000", "", "", "", oneField)))
                     == 10,
                 "record 10");
    advance(1000);
    ok = ok
        && check(vault.addPasswordData(arrayText(record("To be deleted", "1", "#FFFFFF", "", "", "", oneField))) == 11,
                 "record 11");
    advance(1000);
    const QJsonObject awkward { { "Fields",
                                  QJsonArray { field("", "1", "value of an untitled field"),
                                               field("Empty value", "1", ""),
                                               field("Comma, \"quote\"", "1", "a,b\r\nc\td") } } };
    ok = ok
        && check(vault.addPasswordData(arrayText(record("Title with \"quotes\", commas\nand a line break", "7,6",
                                                        "#ABCDEF", "", 1700000000999.0, "", awkward)))
                     == 12,
                 "record 12");
    advance(1000);
    const QJsonObject notesOnly { { "Note", QJsonArray { note("Only a note, no fields") } } };
    ok = ok
        && check(vault.addPasswordData(arrayText(record("Notes only", "8", "#00BCD4", "", "", "", notesOnly))) == 13,
                 "record 13");

    // Star 7, trash 8, delete 11.
    advance(1000);
    const QJsonArray list = QJsonDocument::fromJson(vault.getAllPasswordData().toUtf8()).array();
    QJsonObject starred = list.at(6).toObject();
    starred.insert("Star", "1");
    ok = ok && check(vault.updatePasswordData(QString::fromUtf8(QJsonDocument(starred).toJson())), "star 7");
    QJsonObject trashed = list.at(7).toObject();
    trashed.insert("Deleted", "1");
    ok = ok && check(vault.updatePasswordData(QString::fromUtf8(QJsonDocument(trashed).toJson())), "trash 8");
    ok = ok && check(vault.deletePasswordData(QStringLiteral("11")), "delete 11");

    // A recovery request, then the password change (which ends it), then a sync counter.
    advance(1000);
    ok = ok && check(!vault.getRecoverData(kEmail).isEmpty(), "recovery request");
    advance(60000);
    ok = ok && check(vault.resetPassword(kPassword), "password change");
    advance(1000);
    ok = ok && check(vault.setCloudDriveInfoValue(QStringLiteral("Counter"), QStringLiteral("3")), "counter");

    // The two exports of that vault.
    advance(1000);
    ok = ok && check(vault.exportToQVLE(folder + QStringLiteral("/FormatExport.qvle")), "export document");
    ok = ok && check(vault.exportToCSV(folder + QStringLiteral("/FormatExport.csv")), "CSV export");

    QFile rows(folder + QStringLiteral("/FormatVault.rows.json"));
    ok = ok && check(rows.open(QIODevice::WriteOnly) && rows.write(dump(vault)) > 0, "rows");
    rows.close();
    vault.closeDatabase();
    return ok ? 0 : 1;
}
