#pragma once

#include <QString>
#include <QVariant>

// The Qt type that a column declared with an SQL type name reads as
// (SQLite's type-affinity rules).
QVariant::Type KazSqlTypeForDeclaration(const QString& declaredType);
