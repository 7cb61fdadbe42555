#include "MetaDataBase.h"

MetaDataBase::~MetaDataBase() = default;
