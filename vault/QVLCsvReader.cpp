#include "vault/QVLCsvReader.h"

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

} // namespace

QVLCsvReader::QVLCsvReader(const QString& text)
    : m_text(text)
{
}

bool QVLCsvReader::next(QStringList* cells)
{
    while (m_pos < m_text.size()) {
        readRow(cells);
        if (!allBlank(*cells)) {
            return true;
        }
    }
    cells->clear();
    return false;
}

QString QVLCsvReader::readPlain()
{
    const int n = m_text.size();
    const QChar* text = m_text.constData();
    QString out;
    int i = m_pos;
    int runStart = i;
    // Copies runs of ordinary characters at once; quotes and the CR of a
    // CR LF are left out.
    const auto flush = [&](int end) { out.append(text + runStart, end - runStart); };
    while (i < n && text[i] != kComma && text[i] != kLf) {
        const QChar c = text[i];
        if (c == kQuote || (c == kCr && i + 1 < n && text[i + 1] == kLf)) {
            flush(i);
            runStart = i + 1;
        }
        ++i;
    }
    flush(i);
    m_pos = i;
    return out;
}

QString QVLCsvReader::readQuoted()
{
    // m_pos is just after the opening quote.
    const int n = m_text.size();
    const QChar* text = m_text.constData();
    QString cell;
    int i = m_pos;
    int runStart = i;
    while (i < n) {
        if (text[i] != kQuote) {
            ++i;
            continue;
        }
        cell.append(text + runStart, i - runStart);
        if (i + 1 < n && text[i + 1] == kQuote) {
            cell.append(kQuote);
            i += 2;
            runStart = i;
            continue;
        }
        ++i;
        runStart = -1;
        break;
    }
    if (runStart >= 0) {
        cell.append(text + runStart, i - runStart); // no closing quote: the cell runs to the end
    }
    m_pos = i;
    // Text after the closing quote (a quote written undoubled by older
    // exports ends the cell early): kept without its quotes, white space
    // before the next cell dropped.
    QString tail = readPlain();
    while (!tail.isEmpty() && tail.back().isSpace()) {
        tail.chop(1);
    }
    cell.append(tail);
    return cell;
}

void QVLCsvReader::readRow(QStringList* cells)
{
    cells->clear();
    const int n = m_text.size();
    while (m_pos < n) {
        int start = m_pos;
        while (start < n && isBlank(m_text.at(start))) {
            ++start;
        }
        if (start < n && m_text.at(start) == kQuote) {
            m_pos = start + 1;
            cells->append(readQuoted());
        } else {
            cells->append(readPlain()); // leading blanks belong to an unquoted cell
        }
        if (m_pos < n && m_text.at(m_pos) == kComma) {
            ++m_pos;
            if (m_pos == n) {
                cells->append(QString()); // a comma at the very end leaves an empty last cell
                return;
            }
            continue;
        }
        if (m_pos < n) {
            ++m_pos; // the LF
        }
        return;
    }
}
