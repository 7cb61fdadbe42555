#pragma once

#include "sync/MetaDataBase.h"

#include <QMap>
#include <QString>

// The user metadata of one stored object as the client read it. Keys are kept
// in lower case under the program's own names ("x-oss-meta-...").
class MetaData : public MetaDataBase
{
public:
    QString get_User_MetaData_KeyValue(const QString& strKey, const QString& strDefault) const override;

    void setValue(const QString& key, const QString& value);
    void clear();
    bool isEmpty() const { return m_values.isEmpty(); }
    const QMap<QString, QString>& values() const { return m_values; }

private:
    QMap<QString, QString> m_values;
};
