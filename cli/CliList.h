#pragma once

#include "cli/CliCommand.h"
#include "cli/CliRecord.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVector>

// "ls": the records of the vault, of a label, the starred ones or the trash,
// in the order the program's list shows them (by title).
class CliList : public CliCommand
{
public:
    CliList();

    // What a list shows of a record; a list keeps this much of each record only.
    struct Row
    {
        qint64 id = 0;
        QString title;
        QString userName;
        QString url;
        // What the text list shows beside the title.
        QString subtitle;
        QStringList labelIds;
        bool starred = false;
        bool trashed = false;
        qint64 timeStamp = 0;
    };
    static Row row(const CliRecord& record);

    // Prints rows as a list (ID, title, user name) or as a JSON array of
    // record summaries; the search prints its matches the same way.
    static void printRows(CliContext& ctx, QVector<Row> rows, const QMap<QString, QString>& labels);
    // One record's summary as JSON: id, title, username, url, labels,
    // starred, trashed, modified.
    static QJsonObject summary(const Row& row, const QMap<QString, QString>& labels);
    // The names of the labels of these ids (ids that name no label left out).
    static QStringList labelNames(const QStringList& labelIds, const QMap<QString, QString>& labels);
    // Milliseconds since 1970 as an ISO 8601 UTC time; "" for none.
    static QString isoTime(qint64 msecs);

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
