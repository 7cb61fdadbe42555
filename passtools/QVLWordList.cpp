#include "passtools/QVLWordList.h"

#include "QVLWordListData.h"

#include <cstring>

int QVLWordList::size()
{
    return QVLWordListData::kCount;
}

QLatin1String QVLWordList::word(int index)
{
    if (index < 0 || index >= QVLWordListData::kCount) {
        return QLatin1String();
    }
    return QLatin1String(QVLWordListData::kWords[index]);
}

int QVLWordList::maxWordLength()
{
    static const int longest = [] {
        int n = 0;
        for (const char* w : QVLWordListData::kWords) {
            n = qMax(n, int(std::strlen(w)));
        }
        return n;
    }();
    return longest;
}
