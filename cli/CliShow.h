#pragma once

#include "cli/CliCommand.h"
#include "cli/CliRecord.h"

#include <QMap>

// "show": one record with its fields and notes. Passwords and one-time code
// secrets show only with -s; -a prints the values of the fields asked for,
// secret ones included, one a line.
class CliShow : public CliCommand
{
public:
    CliShow();

    // The value that a name given to -a means in a record: the field of that
    // title (without case), else one of "title", "id", "labels", "notes",
    // "username", "password", "url", "email" and "otp" ("totp"). False when
    // the record has no such field.
    static bool attributeValue(const CliRecord& record, const QMap<QString, QString>& labels, const QString& name,
                               QString* value);

protected:
    QList<QCommandLineOption> options() const override;
    QString details() const override;
    int run(CliContext& ctx, const QCommandLineParser& parser, const QStringList& args) override;
};
