#include "sync/ObjectStore.h"

#include <QCoreApplication>

const QString ObjectStore::kMetaPrefix = QStringLiteral("x-oss-meta-");

ObjectStore::~ObjectStore() = default;

bool ObjectStore::keepGoing()
{
    if (m_cancellable && !m_cancelled && QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
    return !m_cancelled;
}

namespace {

bool isNameChar(QChar c, bool allowDot)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
        || (allowDot && u == '.');
}

} // namespace

bool ObjectStore::isValidObjectName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxObjectNameLength || name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    for (const QChar c : name) {
        if (!isNameChar(c, true)) {
            return false;
        }
    }
    return true;
}

bool ObjectStore::isValidMetaKey(const QString& key)
{
    if (!key.startsWith(kMetaPrefix, Qt::CaseInsensitive) || key.size() == kMetaPrefix.size() || key.size() > 128) {
        return false;
    }
    for (int i = kMetaPrefix.size(); i < key.size(); ++i) {
        if (!isNameChar(key.at(i), false)) {
            return false;
        }
    }
    return true;
}

bool ObjectStore::isValidMetaValue(const QString& value)
{
    if (value.size() > kMaxMetaValueBytes) {
        return false;
    }
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}
