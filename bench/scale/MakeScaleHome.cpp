// Makes a home folder for one benchmark case: a vault of the benchmark's
// e-mail address and master password with n records, and beside it the same
// records as records.csv and keepass.xml (for keepassxc-cli import).
//   scale_make_home DIR imported|editor N [--legacy-icon PNG] [--protected]
// imported: the records come through the CSV import (with the icon the
// import writes; --legacy-icon puts another image in its place afterwards,
// as vaults imported by earlier versions hold); editor: the records are
// made as the record editor makes them. The home's settings open the
// program in English with the e-mail address filled in.
#include "ScaleData.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"
#include "vault/QVLDefaultIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Points the home and the XDG folders at dir before anything reads them.
QStringList labelIds(QVLData& vault)
{
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(vault.getAllLabelsData().toUtf8()).array()) {
        ids += v.toObject().keys();
    }
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIR imported|editor N [--legacy-icon PNG] [--protected]\n", argv[0]);
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const int n = QByteArray(argv[3]).toInt();
    QString legacyIcon;
    bool protect = false;
    for (int i = 4; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--legacy-icon" && i + 1 < argc) {
            legacyIcon = QString::fromLocal8Bit(argv[++i]);
        } else if (QByteArray(argv[i]) == "--protected") {
            protect = true;
        }
    }
    if ((kind != QLatin1String("imported") && kind != QLatin1String("editor")) || n <= 0) {
        std::fprintf(stderr, "unknown case\n");
        return 2;
    }
    ScaleData::useHome(dir);
    QCoreApplication app(argc, argv);
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    AppSettings::setValue(SettingsKeys::kLastLoginEmail, ScaleData::kEmail);
    AppSettings::setValue(SettingsKeys::kStartWithWindow, QStringLiteral("0"));

    QVLData& vault = QVLData::instance();
    if (!vault.createNewQVLData(ScaleData::kEmail, QString(), ScaleData::kPassword)) {
        std::fprintf(stderr, "no vault\n");
        return 1;
    }
    const QVector<ScaleData::Entry> entries = ScaleData::entries(n);
    const QString csvPath = dir + QStringLiteral("/records.csv");
    if (!writeFile(csvPath, ScaleData::csv(entries))
        || !writeFile(dir + QStringLiteral("/keepass.xml"), ScaleData::keepassXml(entries))) {
        std::fprintf(stderr, "cannot write the record files\n");
        return 1;
    }
    const bool added = kind == QLatin1String("imported")
        ? vault.importFromFile(csvPath, QStringLiteral("CSV"))
        : vault.addPasswordData(ScaleData::editorRecords(entries, labelIds(vault))) > 0;
    if (!added) {
        std::fprintf(stderr, "records not added\n");
        return 1;
    }
    if (!legacyIcon.isEmpty()) {
        QFile png(legacyIcon);
        if (!png.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no icon %s\n", qPrintable(legacyIcon));
            return 1;
        }
        QSqlQuery query(vault.database());
        query.prepare(QStringLiteral("UPDATE tb_password SET Icon = :icon WHERE Icon = :default"));
        query.bindValue(QStringLiteral(":icon"),
                        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.readAll().toBase64()));
        query.bindValue(QStringLiteral(":default"), QVLDefaultIcon::dataUrl());
        if (!query.exec()) {
            std::fprintf(stderr, "icons not replaced\n");
            return 1;
        }
    }
    // A protected vault: the same records under the file key of the e-mail and master password.
    if (protect && vault.protectVault(ScaleData::kPassword) != QVLData::ChangeResult::Done) {
        std::fprintf(stderr, "not protected\n");
        return 1;
    }
    AppSettings::setValue(SettingsKeys::kLastEmail, ScaleData::kEmail);
    vault.closeDatabase();
    std::printf("%s: %d %s records, vault %lld bytes\n", qPrintable(dir), n, qPrintable(kind),
                static_cast<long long>(QFileInfo(vault.dataFilePath()).size()));
    return 0;
}
