#pragma once

#include "support/KAZLog.h"

// A debug log line under the name of the QVLData operation it belongs to.
// The vault's operations are carried out by its parts; their log lines keep
// the operation's name, so a log reads the same whichever part did the work.
#define QVL_LOG_DEBUG(operation, message)                                                                              \
    do {                                                                                                               \
        KAZLog& qvlLog_ = KAZLog::instance();                                                                          \
        if (qvlLog_.level() >= 3) {                                                                                    \
            qvlLog_.debug(operation, __LINE__, (message));                                                             \
        }                                                                                                              \
    } while (0)
