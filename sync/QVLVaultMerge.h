#pragma once

#include "sync/QVLMergeReport.h"
#include "sync/QVLRecordMerge.h"
#include "sync/QVLVaultImage.h"

#include <QString>

// The three-way merge of two vaults that changed since the copy they both
// came from (the base): this computer's vault (local) and the cloud copy.
//
// Records are matched by id. A record changed on one side only takes that side;
// changed on both it is merged part by part (QVLRecordMerge). A record deleted
// on one side and changed on the other is kept; deleted on one side and left
// alone on the other it is deleted. A record that one side only stored anew
// under a new master password counts as unchanged there. Records added on
// either side are kept. Where both sides added a record under the same id, the
// cloud's keeps the id and this computer's gets a new one: the other computers
// know the cloud copy's ids (their next merge matches by them), while this
// computer takes the merged vault at once. Labels match by name (the ids of
// labels added on both sides follow the same rule); a label renamed on one side
// takes the new name; renamed on both sides to different names it keeps this
// computer's name and the cloud's name becomes a label of its own on the same
// records. Field names are the union of both lists. The account row is this
// computer's.
//
// Without a base (none kept yet, or it does not open), records the two sides
// share by id and title are merged as changed on both sides, every
// difference a conflict; nothing either side holds is dropped.
class QVLVaultMerge
{
public:
    enum Result {
        kMerged = 1,
        kFailed = 0, // a file could not be read or written
        kPasswordDiffers = -3, // the two copies use different master passwords
        kCloudUnreadable = -4, // the cloud copy does not open under this vault's file key
    };

    // Merges the contents; merged starts as local and receives the cloud's
    // changes. base may be null.
    static void merge(const QVLVaultImage* base, const QVLVaultImage& local, const QVLVaultImage& cloud,
                      QVLVaultImage* merged, QVLMergeReport* report,
                      const QVLRecordMerge::NoteTexts& texts = QVLRecordMerge::NoteTexts());

    // Whether two copies of the account's vault use the same master
    // password: the same verify code, and the same password hash where the
    // hashes share their salt (the creation time).
    static bool samePassword(const QVLVaultImage::Account& a, const QVLVaultImage::Account& b);

    // Writes the merge of the vault files at basePath (may be missing),
    // localPath and cloudPath, all under fileKey (cloudPath under cloudKey
    // when that is given), into a new file at outPath under fileKey,
    // made from a copy of localPath: one transaction, then checked
    // (integrity and record count). Its cloud counter is one above the
    // higher of the two sides' counters, its LastModifyTime now. On any
    // result but kMerged, outPath does not exist afterwards.
    // merged (optional) receives the written file's account row.
    static Result mergeFiles(const QString& basePath, const QString& localPath, const QString& cloudPath,
                             const QString& outPath, const QString& fileKey, QVLMergeReport* report,
                             QVLVaultImage::Account* merged = nullptr, const QString& cloudKey = QString());

    // The conflict note texts in the current language.
    static QVLRecordMerge::NoteTexts translatedNoteTexts();
};
