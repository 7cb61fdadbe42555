#include "cli/CliHealth.h"

#include "cli/CliContext.h"
#include "cli/CliVault.h"
#include "passtools/QVLPasswordHealth.h"
#include "passtools/QVLSecretMemory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject item(const QString& id, const QString& title)
{
    return QJsonObject { { QStringLiteral("id"), id.toLongLong() }, { QStringLiteral("title"), title } };
}

QString itemLine(const QString& id, const QString& title)
{
    return QStringLiteral("  %1  %2").arg(id, CliContext::printable(title));
}

} // namespace

CliHealth::CliHealth()
    : CliCommand(QStringLiteral("health"), QString(), QStringLiteral("Check the passwords of the vault."), 0, 0)
{
}

QString CliHealth::details() const
{
    return QStringLiteral("Weak: zxcvbn's score 0 to 2. Reused: the same password in several records, grouped.\n"
                          "Old: not changed for more than a year. The trash is left out. No password is printed.\n"
                          "With --json: {counts: {weak, reused, old, noPassword}, weak: [{id, title, score, warning,\n"
                          "suggestions}], reused: [[{id, title}]], old: [{id, title, ageDays, changed}],\n"
                          "noPassword: [{id, title}]}.\n");
}

int CliHealth::run(CliContext& ctx, const QCommandLineParser&, const QStringList&)
{
    CliVault vault(ctx);
    int rc = vault.open();
    if (rc == CliContext::kExitOk) {
        rc = vault.beginRead();
    }
    const QString userTitle = CliVault::userNameTitle();
    QList<QVLPasswordHealth::Record> checked;
    if (rc == CliContext::kExitOk) {
        rc = vault.forEachRecord([&](const CliRecord& r) {
            if (r.deleted || !r.readable) {
                return;
            }
            QVLPasswordHealth::Record h;
            h.id = QString::number(r.id);
            h.title = r.title;
            h.password = r.password();
            h.changedMSecs = r.timeStamp;
            for (const QString& input : { r.userName(userTitle), r.url() }) {
                if (!input.isEmpty()) {
                    h.userInputs << input;
                }
            }
            checked << h;
        });
    }
    vault.rollback();
    if (rc != CliContext::kExitOk) {
        return rc;
    }
    const QVLPasswordHealth::Report report = QVLPasswordHealth().check(checked);
    for (QVLPasswordHealth::Record& h : checked) {
        QVLSecretMemory::wipe(h.password);
    }

    if (ctx.json) {
        QJsonArray weak;
        for (const auto& w : report.weak) {
            QJsonObject o = item(w.id, w.title);
            o.insert(QStringLiteral("score"), w.score);
            o.insert(QStringLiteral("warning"), w.warning.text);
            QJsonArray suggestions;
            for (const auto& s : w.suggestions) {
                suggestions << s.text;
            }
            o.insert(QStringLiteral("suggestions"), suggestions);
            weak << o;
        }
        QJsonArray reused;
        for (const auto& group : report.reused) {
            QJsonArray g;
            for (const auto& i : group) {
                g << item(i.id, i.title);
            }
            reused << g;
        }
        QJsonArray old;
        for (const auto& o : report.old) {
            QJsonObject x = item(o.id, o.title);
            x.insert(QStringLiteral("ageDays"), o.ageDays);
            x.insert(QStringLiteral("changed"),
                     QDateTime::fromMSecsSinceEpoch(o.changedMSecs, Qt::UTC).toString(Qt::ISODate));
            old << x;
        }
        QJsonArray none;
        for (const auto& i : report.noPassword) {
            none << item(i.id, i.title);
        }
        ctx.printJson(QJsonObject {
            { QStringLiteral("counts"),
              QJsonObject { { QStringLiteral("weak"), report.weakCount() },
                            { QStringLiteral("reused"), report.reusedCount() },
                            { QStringLiteral("old"), report.oldCount() },
                            { QStringLiteral("noPassword"), report.noPasswordCount() } } },
            { QStringLiteral("weak"), weak },
            { QStringLiteral("reused"), reused },
            { QStringLiteral("old"), old },
            { QStringLiteral("noPassword"), none },
        });
        return CliContext::kExitOk;
    }

    QStringList lines;
    lines << QStringLiteral("Weak passwords: %1").arg(report.weakCount());
    for (const auto& w : report.weak) {
        QString line = itemLine(w.id, w.title) + QStringLiteral("  (score %1").arg(w.score);
        if (!w.warning.isEmpty()) {
            line += QStringLiteral(": ") + w.warning.text;
        }
        lines << line + QLatin1Char(')');
    }
    lines << QStringLiteral("Reused passwords: %1").arg(report.reusedCount());
    for (int g = 0; g < report.reused.size(); ++g) {
        lines << QStringLiteral("  the same password in %1 records:").arg(report.reused.at(g).size());
        for (const auto& i : report.reused.at(g)) {
            lines << QStringLiteral("  ") + itemLine(i.id, i.title);
        }
    }
    lines << QStringLiteral("Old passwords (more than a year): %1").arg(report.oldCount());
    for (const auto& o : report.old) {
        lines << itemLine(o.id, o.title) + QStringLiteral("  (%1 days)").arg(o.ageDays);
    }
    lines << QStringLiteral("Records without a password: %1").arg(report.noPasswordCount());
    for (const auto& i : report.noPassword) {
        lines << itemLine(i.id, i.title);
    }
    ctx.print(lines.join(QLatin1Char('\n')));
    return CliContext::kExitOk;
}
