#pragma once

#include "cli/CliCommand.h"
#include "cli/CliRecord.h"

#include <QJsonObject>
#include <QMap>

// "ls": the records of the vault, of a label, the starred ones or the trash,
// in the order the program's list shows them (by title).
class CliList : public CliCommand
{
public:
    CliList();

    // Prints records as a list (ID, title, user name) or as a JSON array of
    // record summaries; the search prints its matches the same way.
    static void printRecords(CliContext& ctx, QList<CliRecord> records, const QMap<QString, QString>& labels);
    // One record's summary as JSON: id, title, username, url, labels,
    // starred, trashed, modified.
    static QJsonObject summary(const CliRecord& record, const QMap<QString, QString>& labels);
    // The names of the record's labels (ids that name no label left out).
    static QStringList labelNames(const CliRecord& record, const QMap<QString, QString>& labels);
    // Milliseconds since 1970 as an ISO 8601 UTC time; "" for none.
    static QString isoTime(qint64 msecs);

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
