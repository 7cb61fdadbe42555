#include "vault/KazSqlTypes.h"

QVariant::Type KazSqlTypeForDeclaration(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT"))) {
        return QVariant::LongLong;
    }
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"))) {
        return QVariant::String;
    }
    if (t.contains(QLatin1String("BLOB"))) {
        return QVariant::ByteArray;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))) {
        return QVariant::Double;
    }
    return QVariant::String;
}
