#include "cli/CliExport.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"
#include "vault/QVLExport_Managers.h"
#include "vault/QVLFiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace {

const QString kFormat = QStringLiteral("format");
const QString kOutput = QStringLiteral("output");
const QString kQvle = QStringLiteral("qvle");
const QString kCsv = QStringLiteral("csv");
const QString kManagers = QStringLiteral("csv-managers");

} // namespace

CliExport::CliExport()
    : CliCommand(QStringLiteral("export"), QString(), QStringLiteral("Export the records into a file."), 0, 0)
{
}

QList<QCommandLineOption> CliExport::options() const
{
    return {
        QCommandLineOption({ QStringLiteral("f"), kFormat },
                           QStringLiteral("qvle (the program's export document, every record and label), csv (the "
                                          "program's CSV) or csv-managers (CSV for other password managers)."),
                           QStringLiteral("FORMAT")),
        QCommandLineOption({ QStringLiteral("o"), kOutput },
                           QStringLiteral("The file to write (replaced if it exists)."), QStringLiteral("FILE")),
    };
}

QString CliExport::details() const
{
    return QStringLiteral("The file holds every password in clear; it is made readable by you alone (mode 0600).\n"
                          "csv-managers has a header row (folder, favorite, type, name, notes, fields, login_uri,\n"
                          "login_username, login_password, login_totp) that Bitwarden and KeePassXC import, leaves\n"
                          "the trash out, and puts fields without a column into \"fields\" as \"title: value\" lines.\n"
                          "With --json: {file, format, records}.\n");
}

int CliExport::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList&)
{
    const QString format = parser.value(kFormat).toLower();
    if (!parser.isSet(kFormat)) {
        return ctx.usage(QStringLiteral("--format is needed (qvle, csv or csv-managers)"));
    }
    if (format != kQvle && format != kCsv && format != kManagers) {
        return ctx.usage(QStringLiteral("unknown format '%1' (qvle, csv or csv-managers)").arg(parser.value(kFormat)));
    }
    if (parser.value(kOutput).isEmpty()) {
        return ctx.usage(QStringLiteral("--output (-o) is needed"));
    }
    const QString target = QFileInfo(parser.value(kOutput)).absoluteFilePath();
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(target)));
    }
    if (!targetInfo.dir().exists()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("no folder %1").arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
    }

    CliVault vault(ctx);
    int rc = vault.open();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(vault.path()).canonicalFilePath()) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("the export would replace the vault file itself"));
    }

    // The records counted and written in one read of the vault.
    QList<CliRecord> records;
    QMap<QString, QString> labels;
    rc = vault.beginRead();
    if (rc == CliContext::kExitOk) {
        rc = vault.loadLabels(&labels);
    }
    if (rc == CliContext::kExitOk) {
        rc = vault.loadRecords(&records);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    int count = 0;
    bool written = false;
    if (format == kManagers) {
        int unreadable = 0;
        for (const CliRecord& r : records) {
            unreadable += !r.deleted && !r.readable ? 1 : 0;
        }
        const QString text
            = QVLExport_Managers::csvText(vault.data().getAllPasswordData(), vault.data().getAllLabelsData(), &count);
        written = QVLFiles::writeUserOnly(target, text.toUtf8());
        if (unreadable > 0) {
            ctx.err() << CliContext::kProgramName << " export: " << unreadable
                      << " record(s) whose fields do not decrypt were written without their fields\n";
            ctx.err().flush();
        }
    } else {
        written = format == kQvle ? vault.data().exportToQVLE(target) : vault.data().exportToCSV(target);
        for (const CliRecord& r : records) {
            // The program's CSV leaves out the records whose label text is "-4".
            if (format == kQvle || r.labelIds != QStringList { QStringLiteral("-4") }) {
                ++count;
            }
        }
    }
    vault.rollback();
    if (!written) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(target)));
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("file"), target },
                                    { QStringLiteral("format"), format },
                                    { QStringLiteral("records"), count } });
    } else {
        ctx.message(QStringLiteral("Exported %1 record(s) to %2")
                        .arg(QString::number(count), QDir::toNativeSeparators(target)));
    }
    return CliContext::kExitOk;
}
