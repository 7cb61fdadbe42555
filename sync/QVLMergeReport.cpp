#include "sync/QVLMergeReport.h"

#include <QJsonArray>

QJsonObject QVLMergeReport::toJson() const
{
    return QJsonObject {
        { QStringLiteral("addedHere"), addedHere },
        { QStringLiteral("addedThere"), addedThere },
        { QStringLiteral("changedHere"), changedHere },
        { QStringLiteral("changedThere"), changedThere },
        { QStringLiteral("changedBoth"), changedBoth },
        { QStringLiteral("deletedHere"), deletedHere },
        { QStringLiteral("deletedThere"), deletedThere },
        { QStringLiteral("keptDeleted"), keptDeleted },
        { QStringLiteral("conflicts"), conflicts },
        { QStringLiteral("labelsAdded"), labelsAdded },
        { QStringLiteral("conflictTitles"), QJsonArray::fromStringList(conflictTitles) },
        { QStringLiteral("keptDeletedTitles"), QJsonArray::fromStringList(keptDeletedTitles) },
    };
}

bool QVLMergeReport::changedAnything() const
{
    return addedHere || addedThere || changedHere || changedThere || changedBoth || deletedHere || deletedThere
        || keptDeleted || conflicts || labelsAdded;
}
