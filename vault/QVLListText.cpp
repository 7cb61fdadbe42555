#include "vault/QVLListText.h"

#include "vault/QVLJson.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

const char kRecordsOpen[] = "{\"Records\":[";

} // namespace

QVLListText::QVLListText(const QVLRecordCodec& codec, qint64 reserveChars)
    : m_codec(codec)
{
    m_out.reserve(int(qBound<qint64>(4096, reserveChars, 256 * 1024 * 1024)));
    m_out.append(QLatin1String(kRecordsOpen));
}

void QVLListText::add(const QSqlQuery& query, const QVLRecordCodec::Columns& columns)
{
    if (m_partRecords > 0) {
        m_out.append(QLatin1Char(','));
    }
    // Most records share the icon of the record before them.
    const QString icon = query.value(columns.icon).toString();
    int place = m_lastIcon;
    if (place < 0 || m_icons.at(place) != icon) {
        place = m_iconPlaces.value(icon, -1);
        if (place < 0) {
            place = m_icons.size();
            m_icons.append(icon);
            m_iconPlaces.insert(icon, place);
        }
    }
    m_lastIcon = place;
    m_titleKeys.push_back(m_codec.appendRecordTextIconAt(m_out, query, columns, place).toLower());
    ++m_partRecords;
}

void QVLListText::closeRecords()
{
    m_out.append(QLatin1String("],\"Icons\":["));
    for (int i = m_iconsSent; i < m_icons.size(); ++i) {
        m_out.append(QLatin1String(i > m_iconsSent ? ",\"" : "\""));
        QVLJson::appendEscaped(m_out, m_icons.at(i));
        m_out.append(QLatin1Char('"'));
    }
    m_iconsSent = m_icons.size();
    m_out.append(QLatin1Char(']'));
}

QString QVLListText::takePart(int nextReserveChars)
{
    closeRecords();
    m_out.append(QLatin1Char('}'));
    QString part;
    part.swap(m_out);
    m_out.reserve(qMax(4096, nextReserveChars));
    m_out.append(QLatin1String(kRecordsOpen));
    m_partRecords = 0;
    return part;
}

QString QVLListText::takeLast()
{
    closeRecords();
    m_out.append(QLatin1String(",\"Order\":["));
    std::vector<int> order(m_titleKeys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    // Records come in id order: a stable sort keeps equal titles in it.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_titleKeys[size_t(a)] < m_titleKeys[size_t(b)]; });
    for (size_t i = 0; i < order.size(); ++i) {
        if (i) {
            m_out.append(QLatin1Char(','));
        }
        m_out.append(QString::number(order[i]));
    }
    m_out.append(QLatin1String("]}"));
    m_titleKeys.clear();
    // No squeeze: the room never written was never touched, so it costs no
    // memory, while a squeeze would copy the whole text once more.
    QString last;
    last.swap(m_out);
    return last;
}
