#include "sync/CloudDriveBase.h"

CloudDriveBase::CloudDriveBase(QObject* parent)
    : QObject(parent)
{
}

CloudDriveBase::~CloudDriveBase() = default;
