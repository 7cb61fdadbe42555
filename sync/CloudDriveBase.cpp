#include "sync/CloudDriveBase.h"

CloudDriveBase::CloudDriveBase(QObject* parent)
    : QObject(parent)
{
}

CloudDriveBase::~CloudDriveBase() = default;

void CloudDriveBase::setCancellable(bool) { }

void CloudDriveBase::cancelOperation() { }
