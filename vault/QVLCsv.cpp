#include "vault/QVLCsv.h"

#include "vault/QVLCsvReader.h"

namespace QVLCsv {

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

} // namespace

void appendCell(QString& line, const QString& text)
{
    line.append(kQuote);
    if (text.contains(kQuote)) {
        QString doubled = text;
        doubled.replace(kQuote, QStringLiteral("\"\""));
        line.append(doubled);
    } else {
        line.append(text);
    }
    line.append(kQuote);
    line.append(kComma);
}

QVector<QStringList> readRows(const QString& text)
{
    QVector<QStringList> rows;
    QVLCsvReader reader(text);
    QStringList cells;
    while (reader.next(&cells)) {
        rows.append(cells);
    }
    return rows;
}

} // namespace QVLCsv
