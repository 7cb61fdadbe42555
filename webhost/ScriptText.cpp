#include "webhost/ScriptText.h"

namespace ScriptText {

namespace {

void appendEscaped(QString& out, const QString& text, QChar quote)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == quote || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0x7f) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else if (u == '<' || u == '>') {
            // Keeps "</script>" and "<!--" out of the text when a literal
            // ends up inside markup.
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
}

} // namespace

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    appendEscaped(out, text, QLatin1Char('"'));
    out += QLatin1Char('"');
    return out;
}

QString escapeSingleQuoted(const QString& text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text, QLatin1Char('\''));
    return out;
}

} // namespace ScriptText
