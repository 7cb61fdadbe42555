#include "cli/CliImport.h"

#include "cli/CliContext.h"
#include "cli/CliRecord.h"
#include "cli/CliVault.h"
#include "support/KAZLng.h"
#include "vault/QVLData.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLJson.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString kType = QStringLiteral("type");
const QString kKeepDuplicates = QStringLiteral("keep-duplicates");
const QString kCsv = QStringLiteral("csv");
const QString kQvle = QStringLiteral("qvle");

qint64 recordCount(QVLData& vault)
{
    QSqlQuery query(vault.database());
    return query.exec(QStringLiteral("SELECT count(*) FROM tb_password")) && query.next() ? query.value(0).toLongLong()
                                                                                          : -1;
}

// The note column title that the program's CSV export writes before each note.
QString noteTitle()
{
    if (!QFileInfo(KAZLng::instance().getLngDir()).isDir()) {
        return QString();
    }
    return KAZLng::instance().translate(QStringLiteral("#NoteTitle"), QString());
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
                           QStringLiteral("csv or qvle (default: by the file's suffix)."), QStringLiteral("TYPE")),
        QCommandLineOption(kKeepDuplicates, QStringLiteral("Add records that the vault holds already, too.")),
    };
}

QString CliImport::details() const
{
    return QStringLiteral("csv: the program's CSV, or another password manager's with a header row (title/name,\n"
                          "username, password, url, notes ...). qvle: the program's export document, labels included.\n"
                          "A record is skipped when the vault holds one with the same title, fields and notes.\n"
                          "With --json: {added, skipped, labelsAdded}.\n");
}

QString CliImport::duplicateKey(const CliRecord& record)
{
    QString key = record.title;
    for (const CliRecord::Field& f : record.fields) {
        key += QChar(0x1e) + f.title + QChar(0x1f) + f.value;
    }
    for (const QString& note : record.notes) {
        key += QChar(0x1d) + note;
    }
    return key;
}

int CliImport::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args)
{
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    QString type = parser.value(kType).toLower();
    if (type.isEmpty()) {
        type = QFileInfo(path).suffix().toLower();
        if (type != kCsv && type != kQvle) {
            return ctx.usage(
                QStringLiteral("say with --type whether %1 is csv or qvle").arg(QDir::toNativeSeparators(path)));
        }
    } else if (type != kCsv && type != kQvle) {
        return ctx.usage(QStringLiteral("unknown type '%1' (csv or qvle)").arg(parser.value(kType)));
    }
    if (!QFileInfo(path).isFile()) {
        return ctx.fail(CliContext::kExitFailure, QStringLiteral("no file %1").arg(QDir::toNativeSeparators(path)));
    }

    CliVault vault(ctx);
    int rc = vault.open();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    // The file is read and understood before the vault is locked for writing.
    QString text;
    QVector<QPair<QString, QString>> labelsIn;
    QJsonArray recordsIn;
    if (type == kCsv) {
        QVLImport_CSV importer(path, &vault.data());
        if (!importer.readFile(&text)) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path)));
        }
        for (const QString& record : QVLImport_CSV::convert(text, noteTitle())) {
            recordsIn << QJsonDocument::fromJson(record.toUtf8()).object();
        }
    } else {
        QVLImport_QVLE importer(path, &vault.data());
        QVLImport_QVLE::Document document;
        if (!importer.readFile(&text) || !QVLImport_QVLE::parseDocument(text, &document)) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("%1 is not an export document").arg(QDir::toNativeSeparators(path)));
        }
        labelsIn = document.labels;
        recordsIn = document.passwords;
    }

    rc = vault.beginWrite();
    QMap<QString, QString> labels;
    if (rc == CliContext::kExitOk) {
        rc = vault.loadLabels(&labels);
    }
    QSet<QString> known;
    if (rc == CliContext::kExitOk && !parser.isSet(kKeepDuplicates)) {
        rc = vault.forEachRecord([&known](const CliRecord& r) { known.insert(duplicateKey(r)); });
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }

    // Labels by name: the document's ids become this vault's ids.
    QHash<QString, QString> idMap;
    int labelsAdded = 0;
    for (const auto& label : labelsIn) {
        // The vault matches label names exactly.
        const bool isNew = !labels.values().contains(label.second);
        const int id = vault.data().addNewLabel(label.second);
        if (id < 0) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("the label \"%1\" could not be added").arg(label.second));
        }
        if (isNew) {
            labels.insert(QString::number(id), label.second);
            ++labelsAdded;
        }
        idMap.insert(label.first, QString::number(id));
    }

    QJsonArray toAdd;
    int skipped = 0;
    for (const QJsonValue& value : recordsIn) {
        QJsonObject record = value.toObject();
        const QString key = duplicateKey(CliRecord::fromVault(record));
        if (!parser.isSet(kKeepDuplicates) && known.contains(key)) {
            ++skipped;
            continue;
        }
        known.insert(key);
        record.insert(QStringLiteral("Labels"),
                      QVLImport_QVLE::mapLabelIds(QVLJson::toText(record.value(QStringLiteral("Labels"))), idMap));
        toAdd << record;
    }
    if (!toAdd.isEmpty()) {
        const qint64 before = recordCount(vault.data());
        const int last
            = vault.data().addPasswordData(QString::fromUtf8(QJsonDocument(toAdd).toJson(QJsonDocument::Compact)));
        if (before < 0 || last < 0 || recordCount(vault.data()) != before + toAdd.size()) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("the records could not be added; nothing was imported"));
        }
    }
    rc = vault.commit();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("added"), toAdd.size() },
                                    { QStringLiteral("skipped"), skipped },
                                    { QStringLiteral("labelsAdded"), labelsAdded } });
    } else {
        QString line = QStringLiteral("Added %1 record(s)").arg(toAdd.size());
        if (skipped > 0) {
            line += QStringLiteral(", skipped %1 the vault holds already").arg(skipped);
        }
        if (labelsAdded > 0) {
            line += QStringLiteral(", added %1 label(s)").arg(labelsAdded);
        }
        ctx.message(line + QLatin1Char('.'));
    }
    return CliContext::kExitOk;
}
