#include "cli/CliSearch.h"

#include "cli/CliContext.h"
#include "cli/CliList.h"
#include "cli/CliVault.h"

#include <QRegularExpression>

CliSearch::CliSearch()
    : CliCommand(QStringLiteral("search"), QStringLiteral("QUERY"),
                 QStringLiteral("List the records that match a query."), 1, -1)
{
}

QString CliSearch::details() const
{
    return QStringLiteral("A record matches when its title or its values that are not secret hold every word of\n"
                          "QUERY, whatever their case. Passwords are never searched. The trash is left out.\n"
                          "Prints the matches as 'ls' does (with --json, the same array).\n");
}

int CliSearch::run(CliContext& ctx, const QCommandLineParser&, const QStringList& args)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = args.join(QLatin1Char(' ')).toLower().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return ctx.usage(QStringLiteral("the query is empty"));
    }
    CliVault vault(ctx);
    QMap<QString, QString> labels;
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.beginRead();
    }
    if (rc == CliContext::kExitOk) {
        rc = vault.loadLabels(&labels);
    }
    QVector<CliList::Row> found;
    if (rc == CliContext::kExitOk) {
        rc = vault.forEachRecord([&](const CliRecord& r) {
            if (!r.deleted && r.readable && r.matches(words)) {
                found << CliList::row(r);
            }
        });
    }
    vault.rollback();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    CliList::printRows(ctx, found, labels);
    return CliContext::kExitOk;
}
