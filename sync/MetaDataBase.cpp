#include "sync/MetaDataBase.h"

MetaDataBase::~MetaDataBase() = default;
