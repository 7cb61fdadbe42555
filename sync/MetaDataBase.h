#pragma once

#include <QString>

// Read access to the user metadata of one stored object. Keys are the full
// header names the program uses ("x-oss-meta-lastcount"), compared without
// regard to case.
class MetaDataBase
{
public:
    virtual ~MetaDataBase();

    // The value under strKey, or strDefault when the object carries none.
    virtual QString get_User_MetaData_KeyValue(const QString& strKey, const QString& strDefault) const = 0;
};
