#include "cli/CliList.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace {

const QString kLabel = QStringLiteral("label");
const QString kStarred = QStringLiteral("starred");
const QString kTrash = QStringLiteral("trash");

// Titles wider than this do not push the next column further right.
constexpr int kMaxTitleColumns = 40;

// Columns a text takes in a terminal: wide East Asian characters take two.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c.isLowSurrogate()) {
            continue;
        }
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
            || (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace

CliList::CliList()
    : CliCommand(QStringLiteral("ls"), QString(), QStringLiteral("List the records of the vault."), 0, 0)
{
}

QList<QCommandLineOption> CliList::options() const
{
    return {
        QCommandLineOption(kLabel, QStringLiteral("Only the records with this label (its name or ID)."),
                           QStringLiteral("L")),
        QCommandLineOption(kStarred, QStringLiteral("Only the starred records.")),
        QCommandLineOption(kTrash, QStringLiteral("The records in the trash instead of the others.")),
    };
}

QString CliList::details() const
{
    return QStringLiteral("Prints one record a line: its ID, title and user name, sorted by title.\n"
                          "With --json: an array of {id, title, username, url, labels, starred, trashed, modified}.\n");
}

QString CliList::isoTime(qint64 msecs)
{
    return msecs > 0 ? QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate) : QString();
}

QStringList CliList::labelNames(const CliRecord& record, const QMap<QString, QString>& labels)
{
    QStringList names;
    for (const QString& id : record.labelIds) {
        if (labels.contains(id)) {
            names << labels.value(id);
        }
    }
    return names;
}

QJsonObject CliList::summary(const CliRecord& record, const QMap<QString, QString>& labels)
{
    const QString modified = isoTime(record.timeStamp);
    return QJsonObject {
        { QStringLiteral("id"), record.id },
        { QStringLiteral("title"), record.title },
        { QStringLiteral("username"), record.userName(CliVault::userNameTitle()) },
        { QStringLiteral("url"), record.url() },
        { QStringLiteral("labels"), QJsonArray::fromStringList(labelNames(record, labels)) },
        { QStringLiteral("starred"), record.star },
        { QStringLiteral("trashed"), record.deleted },
        { QStringLiteral("modified"), modified.isEmpty() ? QJsonValue() : QJsonValue(modified) },
    };
}

void CliList::printRecords(CliContext& ctx, QList<CliRecord> records, const QMap<QString, QString>& labels)
{
    std::stable_sort(records.begin(), records.end(), [](const CliRecord& a, const CliRecord& b) {
        const QString x = a.title.toLower();
        const QString y = b.title.toLower();
        return x != y ? x < y : a.id < b.id;
    });
    if (ctx.json) {
        QJsonArray list;
        for (const CliRecord& r : records) {
            list << summary(r, labels);
        }
        ctx.printJson(list);
        return;
    }
    int idWidth = 0;
    int titleWidth = 0;
    for (const CliRecord& r : records) {
        idWidth = qMax(idWidth, int(QString::number(r.id).size()));
        titleWidth = qMin(kMaxTitleColumns, qMax(titleWidth, displayWidth(CliContext::printable(r.title))));
    }
    const QString userTitle = CliVault::userNameTitle();
    QString out;
    for (const CliRecord& r : records) {
        const QString title = CliContext::printable(r.title);
        const QString sub = CliContext::printable(r.subtitle(userTitle));
        out += QString::number(r.id).rightJustified(idWidth) + QStringLiteral("  ") + title;
        if (!sub.isEmpty()) {
            out += QString(qMax(0, titleWidth - displayWidth(title)) + 2, QLatin1Char(' ')) + sub;
        }
        out += QLatin1Char('\n');
    }
    ctx.out() << out;
    ctx.out().flush();
}

int CliList::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList&)
{
    CliVault vault(ctx);
    QList<CliRecord> records;
    QMap<QString, QString> labels;
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.read(&records, &labels);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }

    QString labelId;
    if (parser.isSet(kLabel)) {
        const QString wanted = parser.value(kLabel);
        labelId = CliVault::labelId(labels, wanted);
        if (labelId.isEmpty()) {
            return ctx.fail(CliContext::kExitFailure, QStringLiteral("no label named \"%1\"").arg(wanted));
        }
    }
    const bool trash = parser.isSet(kTrash);
    const bool starred = parser.isSet(kStarred);
    QList<CliRecord> shown;
    for (const CliRecord& r : records) {
        if (r.deleted == trash && (!starred || r.star) && (labelId.isEmpty() || r.labelIds.contains(labelId))) {
            shown << r;
        }
    }
    printRecords(ctx, shown, labels);
    return CliContext::kExitOk;
}
