#include "vault/QVLCsv.h"

namespace QVLCsv {

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QChar kLf = QLatin1Char('\n');
const QChar kCr = QLatin1Char('\r');

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool allBlank(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

// Reads up to the next comma or row end from i, quote characters dropped.
// A CR directly before the row's LF is not part of the text.
QString readPlain(const QString& text, int& i)
{
    const int n = text.size();
    QString out;
    while (i < n && text.at(i) != kComma && text.at(i) != kLf) {
        const QChar c = text.at(i);
        if (c != kQuote && !(c == kCr && i + 1 < n && text.at(i + 1) == kLf)) {
            out.append(c);
        }
        ++i;
    }
    return out;
}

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
    const int n = text.size();
    int i = 0;
    QStringList cells;
    while (i < n) {
        // One cell from i.
        int start = i;
        while (start < n && isBlank(text.at(start))) {
            ++start;
        }
        QString cell;
        if (start < n && text.at(start) == kQuote) {
            i = start + 1;
            while (i < n) {
                const QChar c = text.at(i);
                if (c == kQuote) {
                    if (i + 1 < n && text.at(i + 1) == kQuote) {
                        cell.append(kQuote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.append(c);
                ++i;
            }
            // Text after the closing quote (a quote written undoubled by
            // older exports ends the cell early): kept without its quotes,
            // white space before the next cell dropped.
            QString tail = readPlain(text, i);
            while (!tail.isEmpty() && tail.back().isSpace()) {
                tail.chop(1);
            }
            cell.append(tail);
        } else {
            cell = readPlain(text, i);
        }
        cells.append(cell);
        if (i < n && text.at(i) == kComma) {
            ++i;
            if (i == n) {
                cells.append(QString()); // a comma at the very end leaves an empty last cell
            } else {
                continue;
            }
        } else if (i < n) {
            ++i; // the LF
        }
        if (!allBlank(cells)) {
            rows.append(cells);
        }
        cells.clear();
    }
    if (!cells.isEmpty() && !allBlank(cells)) {
        rows.append(cells);
    }
    return rows;
}

} // namespace QVLCsv
