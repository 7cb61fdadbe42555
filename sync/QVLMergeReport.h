#pragma once

#include <QJsonObject>
#include <QStringList>

// What a merge did, for the sync dialog and the command-line tool: how many
// records each kind of change touched, and the titles of the records a user
// may want to look at (those that got a conflict note, and those kept
// because one side changed what the other deleted).
struct QVLMergeReport
{
    int addedHere = 0; // added on this computer, now also in the cloud copy
    int addedThere = 0; // added in the cloud copy, now also here
    int changedHere = 0; // changed only here
    int changedThere = 0; // changed only in the cloud copy
    int changedBoth = 0; // changed on both sides, merged field by field
    int deletedHere = 0; // deleted here, so deleted in the cloud copy too
    int deletedThere = 0; // deleted in the cloud copy, so deleted here too
    int keptDeleted = 0; // deleted on one side but changed on the other: kept
    int conflicts = 0; // values changed on both sides; the older one went into the record's notes
    int labelsAdded = 0; // labels that came from the cloud copy
    QStringList conflictTitles;
    QStringList keptDeletedTitles;

    // The numbers above under the same names, the title lists as arrays.
    QJsonObject toJson() const;
    // Whether the merge changed anything on either side.
    bool changedAnything() const;
};
