#include "sync/MetaData.h"

QString MetaData::get_User_MetaData_KeyValue(const QString& strKey, const QString& strDefault) const
{
    const auto it = m_values.constFind(strKey.toLower());
    return it == m_values.constEnd() ? strDefault : it.value();
}

void MetaData::setValue(const QString& key, const QString& value)
{
    m_values.insert(key.toLower(), value);
}

void MetaData::clear()
{
    m_values.clear();
}
