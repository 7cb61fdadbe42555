#pragma once

#include "vault/QVLRecordCodec.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QSqlQuery;

// Builds the main page's record list text from the rows of tb_password (in
// ascending id order), as one text or in parts:
//   {"Records":[...],"Icons":[...]}                 a part with more to come
//   {"Records":[...],"Icons":[...],"Order":[...]}   the last part (or the whole list)
// "Records" holds the part's record texts, each with "Icon" as the place of
// its icon among all the icons sent so far; "Icons" holds the icons first
// seen in the part, each distinct icon once over all parts; "Order" holds the
// places of all the records (counted over all parts, in the order sent)
// sorted by title in lower case, compared as UTF-16 code units, as the page
// compares its strings, equal titles by id.
class QVLListText
{
public:
    // Record fields are decrypted with codec's key; reserveChars is room
    // taken at once for the first part's text.
    QVLListText(const QVLRecordCodec& codec, qint64 reserveChars);

    // Appends the query's current row.
    void add(const QSqlQuery& query, const QVLRecordCodec::Columns& columns);
    // The characters of the part being built.
    int pendingChars() const { return m_out.size(); }
    // The part built so far, with more to come; the next part starts empty
    // with room for nextReserveChars.
    QString takePart(int nextReserveChars);
    // The last part: what is left, and the title order of every record.
    QString takeLast();

private:
    void closeRecords();

    QVLRecordCodec m_codec;
    QString m_out;
    int m_partRecords = 0;
    std::vector<QString> m_titleKeys;
    QStringList m_icons;
    int m_iconsSent = 0;
    QHash<QString, int> m_iconPlaces;
    int m_lastIcon = -1;
};
