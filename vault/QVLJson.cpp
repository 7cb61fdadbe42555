#include "QVLJson.h"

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

bool isObjectText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace QVLJson
