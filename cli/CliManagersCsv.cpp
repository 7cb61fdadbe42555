#include "cli/CliManagersCsv.h"

#include "cli/CliList.h"
#include "cli/CliVault.h"

#include <QDateTime>

namespace {

QString cell(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString row(const QStringList& cells)
{
    QStringList quoted;
    for (const QString& c : cells) {
        quoted << cell(c);
    }
    return quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

} // namespace

const QStringList& CliManagersCsv::header()
{
    static const QStringList names { QStringLiteral("Group"),    QStringLiteral("Title"),
                                     QStringLiteral("Username"), QStringLiteral("Password"),
                                     QStringLiteral("URL"),      QStringLiteral("Notes"),
                                     QStringLiteral("TOTP"),     QStringLiteral("Last Modified") };
    return names;
}

QString CliManagersCsv::text(const QList<CliRecord>& records, const QMap<QString, QString>& labels, int* unreadable,
                             int* written)
{
    *unreadable = 0;
    *written = 0;
    const QString userTitle = CliVault::userNameTitle();
    QString out = row(header());
    for (const CliRecord& r : records) {
        if (r.deleted) {
            continue;
        }
        if (!r.readable) {
            ++*unreadable;
            continue;
        }
        const int user = r.userNameField(userTitle);
        const int password = r.firstFieldOfType(CliRecord::kPassword, false);
        const int url = r.firstFieldOfType(CliRecord::kUrl, false);
        const int otp = r.firstFieldOfType(CliRecord::kOneTimeCode, false);
        QStringList notes = r.notes;
        QStringList others;
        for (int i = 0; i < r.fields.size(); ++i) {
            const CliRecord::Field& f = r.fields.at(i);
            if (i != user && i != password && i != url && i != otp && !f.value.isEmpty()) {
                others << f.title + QStringLiteral(": ") + f.value;
            }
        }
        if (!others.isEmpty()) {
            notes << others.join(QLatin1Char('\n'));
        }
        const auto value = [&r](int i) { return i < 0 ? QString() : r.fields.at(i).value; };
        out += row({ CliList::labelNames(r.labelIds, labels).join(QStringLiteral(", ")), r.title, value(user),
                     value(password), value(url), notes.join(QStringLiteral("\n\n")), value(otp),
                     r.timeStamp > 0 ? QDateTime::fromMSecsSinceEpoch(r.timeStamp, Qt::UTC).toString(Qt::ISODate)
                                     : QString() });
        ++*written;
    }
    return out;
}
