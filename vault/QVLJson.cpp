#include "vault/QVLJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace QVLJson {

namespace {

inline bool needsEscape(ushort c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

} // namespace

void appendEscaped(QString& out, const QString& s)
{
    const QChar* begin = s.constData();
    const int size = s.size();
    int runStart = 0;
    for (int i = 0; i < size; ++i) {
        const ushort c = begin[i].unicode();
        if (!needsEscape(c)) {
            continue;
        }
        out.append(begin + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"':
            out.append(QLatin1String("\\\""));
            break;
        case '\\':
            out.append(QLatin1String("\\\\"));
            break;
        case '\b':
            out.append(QLatin1String("\\b"));
            break;
        case '\f':
            out.append(QLatin1String("\\f"));
            break;
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            out.append(QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0')));
            break;
        }
    }
    out.append(begin + runStart, size - runStart);
}

QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    appendEscaped(out, s);
    return out;
}

QString toText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers (time stamps in milliseconds among them) keep every digit.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0) {
            return QString::number(static_cast<qint64>(d));
        }
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

namespace {

// A strict JSON syntax check (RFC 8259) that builds nothing: the record
// list checks every decrypted fields text, so it must be cheap.
class Validator
{
public:
    Validator(const QChar* begin, const QChar* end)
        : m_p(begin)
        , m_end(end)
    {
    }

    bool objectDocument()
    {
        skipSpace();
        if (!object(0)) {
            return false;
        }
        skipSpace();
        return m_p == m_end;
    }

private:
    static constexpr int kMaxDepth = kMaxReadDepth;

    ushort peek() const { return m_p < m_end ? m_p->unicode() : 0; }
    bool eat(ushort c)
    {
        if (peek() != c || m_p == m_end) {
            return false;
        }
        ++m_p;
        return true;
    }
    void skipSpace()
    {
        while (m_p < m_end) {
            const ushort c = m_p->unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                break;
            }
            ++m_p;
        }
    }
    bool literal(const char* word)
    {
        for (; *word; ++word) {
            if (!eat(static_cast<ushort>(*word))) {
                return false;
            }
        }
        return true;
    }
    static bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
    static bool isHex(ushort c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool digits()
    {
        if (m_p == m_end || !isDigit(peek())) {
            return false;
        }
        while (m_p < m_end && isDigit(peek())) {
            ++m_p;
        }
        return true;
    }
    bool number()
    {
        eat('-');
        if (m_p == m_end) {
            return false;
        }
        if (peek() == '0') {
            ++m_p;
        } else if (!digits()) {
            return false;
        }
        if (m_p < m_end && peek() == '.') {
            ++m_p;
            if (!digits()) {
                return false;
            }
        }
        if (m_p < m_end && (peek() == 'e' || peek() == 'E')) {
            ++m_p;
            if (m_p < m_end && (peek() == '+' || peek() == '-')) {
                ++m_p;
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }
    bool string()
    {
        if (!eat('"')) {
            return false;
        }
        while (m_p < m_end) {
            const ushort c = m_p->unicode();
            ++m_p;
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (m_p == m_end) {
                    return false;
                }
                const ushort e = m_p->unicode();
                ++m_p;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (m_p == m_end || !isHex(m_p->unicode())) {
                            return false;
                        }
                        ++m_p;
                    }
                } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r'
                           && e != 't') {
                    return false;
                }
            }
        }
        return false;
    }
    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }
    bool array(int depth)
    {
        if (depth > kMaxDepth || !eat('[')) {
            return false;
        }
        skipSpace();
        if (eat(']')) {
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (eat(']')) {
                return true;
            }
            if (!eat(',')) {
                return false;
            }
        }
    }
    bool object(int depth)
    {
        if (depth > kMaxDepth || !eat('{')) {
            return false;
        }
        skipSpace();
        if (eat('}')) {
            return true;
        }
        for (;;) {
            skipSpace();
            if (!string()) {
                return false;
            }
            skipSpace();
            if (!eat(':')) {
                return false;
            }
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (eat('}')) {
                return true;
            }
            if (!eat(',')) {
                return false;
            }
        }
    }

    const QChar* m_p;
    const QChar* m_end;
};

} // namespace

bool isObjectText(const QString& text)
{
    return Validator(text.constData(), text.constData() + text.size()).objectDocument();
}

int nestingDepth(const QString& json)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    const QChar* p = json.constData();
    const QChar* const end = p + json.size();
    for (; p < end; ++p) {
        const ushort c = p->unicode();
        if (inString) {
            if (c == '\\') {
                ++p; // the escaped character
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = qMax(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

} // namespace QVLJson
