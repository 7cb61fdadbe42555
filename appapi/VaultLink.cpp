#include "VaultLink.h"

// The vault is not linked into this layer yet: every call answers with its
// failure value until it is.

namespace VaultLink {

QString cloudDriveName()
{
    return QString();
}

void setCloudDriveName(const QString&) { }

QString vaultFilePath()
{
    return QString();
}

bool checkPassword(const QString&, const QString&)
{
    return false;
}

bool changeMasterPassword(const QString&)
{
    return false;
}

QString randomPassword(int, bool, bool, bool, bool)
{
    return QString();
}

} // namespace VaultLink
