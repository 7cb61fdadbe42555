#include "cli/CliImport.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "vault/QVLData.h"
#include "vault/QVLImport.h"
#include "vault/QVLImport_JSON.h"
#include "vault/QVLImport_QVLE.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kType = QStringLiteral("type");
const QString kKeepDuplicates = QStringLiteral("keep-duplicates");
const QString kCsv = QStringLiteral("csv");
const QString kQvle = QStringLiteral("qvle");
const QString kJson = QStringLiteral("json");

int labelCount(QVLData& vault)
{
    return QJsonDocument::fromJson(vault.getAllLabelsData().toUtf8()).array().size();
}

} // namespace

CliImport::CliImport()
    : CliCommand(QStringLiteral("import"), QStringLiteral("FILE"), QStringLiteral("Import records from a file."), 1, 1)
{
}

QList<QCommandLineOption> CliImport::options() const
{
    return {
        QCommandLineOption({ QStringLiteral("t"), kType },
                           QStringLiteral("csv, json or qvle (default: by the file's suffix)."),
                           QStringLiteral("TYPE")),
        QCommandLineOption(kKeepDuplicates, QStringLiteral("Add records that the vault holds already, too.")),
    };
}

QString CliImport::details() const
{
    QString formats;
    for (const QString& name : QVLImport::formatNames()) {
        formats += QStringLiteral("  ") + name + QLatin1Char('\n');
    }
    return QStringLiteral("csv: the program's CSV, or another password manager's recognised by its header row:\n")
        + formats
        + QStringLiteral("json: Bitwarden's unencrypted JSON export. qvle: the program's export document, labels\n"
                         "included. A record is skipped when the vault holds one with the same title, user name,\n"
                         "password and web address. With --json: {added, skipped, labelsAdded, format}.\n");
}

int CliImport::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    QString type = parser.value(kType).toLower();
    if (type.isEmpty()) {
        type = QFileInfo(path).suffix().toLower();
        if (type != kCsv && type != kQvle && type != kJson) {
            return ctx.usage(
                QStringLiteral("say with --type whether %1 is csv, json or qvle").arg(QDir::toNativeSeparators(path)));
        }
    } else if (type != kCsv && type != kQvle && type != kJson) {
        return ctx.usage(QStringLiteral("unknown type '%1' (csv, json or qvle)").arg(parser.value(kType)));
    }
    if (!QFileInfo(path).isFile()) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("no file %1").arg(QDir::toNativeSeparators(path)));
    }

    CliVault vault(ctx);
    int rc = vault.open();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    // The file is understood before anything is written, so that a file of
    // the wrong kind gets its own message.
    QString text;
    QVLImport reader(path, &vault.data());
    if (!reader.readFile(&text)) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path)));
    }
    QVector<QVLImport::Pending> pending;
    QString format;
    if (type == kQvle && !QVLImport_QVLE::pendingRecords(text, &pending, &format)) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("%1 is not an export document").arg(QDir::toNativeSeparators(path)));
    }
    if (type == kJson && !QVLImport_JSON::pendingRecords(text, &pending, &format)) {
        return ctx.fail(
            CliContext::kExitFailure,
            QStringLiteral("%1 is not an unencrypted Bitwarden JSON export").arg(QDir::toNativeSeparators(path)));
    }

    const int labelsBefore = labelCount(vault.data());
    const QVLImport::Outcome outcome
        = QVLImport::run(vault.data(), path, type.toUpper(), parser.isSet(kKeepDuplicates));
    if (!outcome.ok) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the records could not be added; nothing was imported"));
    }
    const int labelsAdded = labelCount(vault.data()) - labelsBefore;
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("added"), outcome.added },
                                    { QStringLiteral("skipped"), outcome.skipped },
                                    { QStringLiteral("labelsAdded"), labelsAdded },
                                    { QStringLiteral("format"), outcome.format } });
    } else {
        QString line = QStringLiteral("Added %1 record(s)").arg(outcome.added);
        if (outcome.skipped > 0) {
            line += QStringLiteral(", skipped %1 the vault holds already").arg(outcome.skipped);
        }
        if (labelsAdded > 0) {
            line += QStringLiteral(", added %1 label(s)").arg(labelsAdded);
        }
        ctx.message(line + QStringLiteral(" (%1).").arg(outcome.format));
    }
    return CliContext::kExitOk;
}
