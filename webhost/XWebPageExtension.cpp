#include "webhost/XWebPageExtension.h"

XWebPageExtension::XWebPageExtension(QObject* parent)
    : QObject(parent)
{
}

XWebPageExtension::~XWebPageExtension() = default;
