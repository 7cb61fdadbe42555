// Figures for the import of other password managers' exports: 10,000 rows of
// each format (the rows of its test fixture, repeated with a different user
// name each time) into a fresh vault, duplicate check included.
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"
#include "util/TestVault.h"
#include "vault/QVLCsv.h"
#include "vault/QVLData.h"
#include "vault/QVLForeignFormat.h"
#include "vault/QVLImport.h"
#include "vault/QVLPassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

constexpr int kRows = 10000;

QByteArray readFixture(const QString& name)
{
    QFile f(QStringLiteral(QUIVERLOCK_SOURCE_DIR "/tests/data/import/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString quoted(QString cell)
{
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// The fixture's header, then kRows rows made from its rows in turn.
QByteArray manyCsvRows(const QByteArray& fixture)
{
    const QVector<QStringList> rows = QVLCsv::readRows(QString::fromUtf8(fixture));
    QVector<QVLForeignFormat::Role> roles;
    if (rows.size() < 2 || !QVLForeignFormat::recognise(rows.first(), &roles)) {
        return QByteArray();
    }
    const int user = roles.indexOf(QVLForeignFormat::Role::UserName);
    QString out;
    QStringList header;
    for (const QString& cell : rows.first()) {
        header << quoted(cell);
    }
    out += header.join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (int i = 0; i < kRows; ++i) {
        QStringList cells;
        const QStringList& row = rows.at(1 + i % (rows.size() - 1));
        for (int c = 0; c < row.size(); ++c) {
            cells << quoted(c == user ? row.at(c) + QString::number(i) : row.at(c));
        }
        out += cells.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

QByteArray manyJsonItems(const QByteArray& fixture)
{
    QJsonObject root = QJsonDocument::fromJson(fixture).object();
    const QJsonArray items = root.value(QStringLiteral("items")).toArray();
    QJsonArray out;
    for (int i = 0; i < kRows; ++i) {
        QJsonObject item = items.at(i % items.size()).toObject();
        item.insert(QStringLiteral("name"), item.value(QStringLiteral("name")).toString() + QString::number(i));
        out.append(item);
    }
    root.insert(QStringLiteral("items"), out);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    std::printf("Quiverlock import of other password managers' exports (%d rows each)\n", kRows);
    int failures = 0;
    const QStringList fixtures { "bitwarden.csv", "keepassxc.csv", "chrome.csv",   "firefox.csv", "safari.csv",
                                 "lastpass.csv",  "1password.csv", "dashlane.csv", "generic.csv", "bitwarden.json" };
    for (const QString& name : fixtures) {
        const bool json = name.endsWith(QLatin1String(".json"));
        const QByteArray bytes = json ? manyJsonItems(readFixture(name)) : manyCsvRows(readFixture(name));
        const QString path = TestHome::instance().path() + QStringLiteral("/many-") + name;
        QFile f(path);
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::printf("%-20s FAILED to write\n", qPrintable(name));
            ++failures;
            continue;
        }
        f.close();
        QVLPassword::instance().clearKey();
        QVLData vault(TestHome::instance().path() + QStringLiteral("/Bench-") + name + QStringLiteral(".qvld"),
                      QStringLiteral("bench-") + name);
        if (!TestVault::create(vault)) {
            std::printf("%-20s FAILED to create the vault\n", qPrintable(name));
            ++failures;
            continue;
        }
        QElapsedTimer t;
        t.start();
        const QVLImport::Outcome outcome
            = QVLImport::run(vault, path, json ? QStringLiteral("JSON") : QStringLiteral("CSV"));
        const double ms = t.nsecsElapsed() / 1e6;
        const bool ok = outcome.ok && outcome.added == kRows && ms < 2000;
        failures += ok ? 0 : 1;
        std::printf("%-20s %-32s %8.1f ms (target < 2000 ms), %d added %s\n", qPrintable(name),
                    qPrintable(outcome.format), ms, outcome.added, ok ? "ok" : "MISSED");
    }
    std::printf("%s\n", failures == 0 ? "all targets met" : "some targets MISSED");
    return failures == 0 ? 0 : 1;
}
