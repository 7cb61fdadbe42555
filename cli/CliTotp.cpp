#include "cli/CliTotp.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "passtools/QVLOneTimeCode.h"

#include <QDateTime>
#include <QJsonObject>

CliTotp::CliTotp()
    : CliCommand(QStringLiteral("totp"), QStringLiteral("ID|TITLE"),
                 QStringLiteral("Print a record's current one-time code."), 1, 1)
{
}

QString CliTotp::details() const
{
    return QStringLiteral("The code comes from the record's first one-time code field (an otpauth:// link or a\n"
                          "Base32 secret), or from a field whose value is an otpauth:// link.\n"
                          "With --json: {code, remaining, period, digits, issuer, account}.\n");
}

int CliTotp::run(CliContext& ctx, const QCommandLineParser&, const QStringList& args)
{
    CliVault vault(ctx);
    QMap<QString, QString> labels;
    CliRecord record;
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.readOne(args.first(), &record, &labels);
    }
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    int field = record.firstFieldOfType(CliRecord::kOneTimeCode);
    for (int i = 0; i < record.fields.size() && field < 0; ++i) {
        if (record.fields.at(i).value.trimmed().startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive)) {
            field = i;
        }
    }
    if (field < 0) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("record %1 has no one-time code").arg(QString::number(record.id)));
    }
    const QVLOneTimeCode otp = QVLOneTimeCode::parse(record.fields.at(field).value);
    if (!otp.isValid()) {
        return ctx.fail(CliContext::kExitFailure,
                        QStringLiteral("the one-time code of record %1 cannot be read: %2")
                            .arg(QString::number(record.id), otp.error().text));
    }
    // One reading of the clock for the code and the seconds it has left.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString code = otp.codeAt(now);
    const int remaining = otp.period() - int(now % otp.period());
    if (ctx.json) {
        ctx.printJson(QJsonObject { { QStringLiteral("code"), code },
                                    { QStringLiteral("remaining"), remaining },
                                    { QStringLiteral("period"), otp.period() },
                                    { QStringLiteral("digits"), otp.digits() },
                                    { QStringLiteral("issuer"), otp.issuer() },
                                    { QStringLiteral("account"), otp.account() } });
    } else {
        ctx.print(code);
    }
    return CliContext::kExitOk;
}
