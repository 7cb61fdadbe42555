#include "cli/CliList.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonArray>
#include <QPair>
#include <QVector>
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

QStringList CliList::labelNames(const QStringList& labelIds, const QMap<QString, QString>& labels)
{
    QStringList names;
    for (const QString& id : labelIds) {
        const auto it = labels.constFind(id);
        if (it != labels.constEnd()) {
            names << it.value();
        }
    }
    return names;
}

CliList::Row CliList::row(const CliRecord& record)
{
    Row r;
    r.id = record.id;
    r.title = record.title;
    r.userName = record.userName(CliVault::userNameTitle());
    r.url = record.url();
    r.subtitle = r.userName.isEmpty() ? record.subtitle(CliVault::userNameTitle()) : r.userName;
    r.labelIds = record.labelIds;
    r.starred = record.star;
    r.trashed = record.deleted;
    r.timeStamp = record.timeStamp;
    return r;
}

QJsonObject CliList::summary(const Row& row, const QMap<QString, QString>& labels)
{
    const QString modified = isoTime(row.timeStamp);
    return QJsonObject {
        { QStringLiteral("id"), row.id },
        { QStringLiteral("title"), row.title },
        { QStringLiteral("username"), row.userName },
        { QStringLiteral("url"), row.url },
        { QStringLiteral("labels"), QJsonArray::fromStringList(labelNames(row.labelIds, labels)) },
        { QStringLiteral("starred"), row.starred },
        { QStringLiteral("trashed"), row.trashed },
        { QStringLiteral("modified"), modified.isEmpty() ? QJsonValue() : QJsonValue(modified) },
    };
}

void CliList::printRows(CliContext& ctx, QVector<Row> rows, const QMap<QString, QString>& labels)
{
    // By title whatever its case, then by id, as the program's list; each key made once.
    QVector<QPair<QString, int>> order;
    order.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        order.append({ rows.at(i).title.toLower(), i });
    }
    std::sort(order.begin(), order.end(), [&rows](const QPair<QString, int>& a, const QPair<QString, int>& b) {
        return a.first != b.first ? a.first < b.first : rows.at(a.second).id < rows.at(b.second).id;
    });
    if (ctx.json) {
        QJsonArray list;
        for (const auto& o : order) {
            list << summary(rows.at(o.second), labels);
        }
        ctx.printJson(list);
        return;
    }
    int idWidth = 0;
    int titleWidth = 0;
    for (Row& r : rows) {
        r.title = CliContext::printable(r.title);
        r.subtitle = CliContext::printable(r.subtitle);
        idWidth = qMax(idWidth, int(QString::number(r.id).size()));
        titleWidth = qMin(kMaxTitleColumns, qMax(titleWidth, displayWidth(r.title)));
    }
    QString out;
    for (const auto& o : order) {
        const Row& r = rows.at(o.second);
        out += QString::number(r.id).rightJustified(idWidth) + QStringLiteral("  ") + r.title;
        if (!r.subtitle.isEmpty()) {
            out += QString(qMax(0, titleWidth - displayWidth(r.title)) + 2, QLatin1Char(' ')) + r.subtitle;
        }
        out += QLatin1Char('\n');
    }
    ctx.out() << out;
    ctx.out().flush();
}

int CliList::run(CliContext& ctx, const QCommandLineParser& parser, const QStringList&)
{
    CliVault vault(ctx);
    QMap<QString, QString> labels;
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.beginRead();
    }
    if (rc == CliContext::kExitOk) {
        rc = vault.loadLabels(&labels);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    QString labelId;
    if (parser.isSet(kLabel)) {
        const QString wanted = parser.value(kLabel);
        labelId = CliVault::labelId(labels, wanted);
        if (labelId.isEmpty()) {
            return ctx.fail(CliContext::kExitFailure,
                            QStringLiteral("no label named \"%1\"").arg(CliContext::printable(wanted)));
        }
    }
    const bool trash = parser.isSet(kTrash);
    const bool starred = parser.isSet(kStarred);
    QVector<Row> shown;
    rc = vault.forEachRecord([&](const CliRecord& r) {
        if (r.deleted == trash && (!starred || r.star) && (labelId.isEmpty() || r.labelIds.contains(labelId))) {
            shown << row(r);
        }
    });
    vault.rollback();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    printRows(ctx, shown, labels);
    return CliContext::kExitOk;
}
