#pragma once

#include "sync/QVLMergeReport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "sync/CloudSettings.h"

class KAZOSS;
class QVLFileKey;
class MetaData;
class QVLData;

// Keeps one copy of the vault file in the object store, under a name derived
// from the account's e-mail address, and tells which copy is newer. A change
// counter kept in the vault (CloudDriveInfo "Counter") and in the object's
// metadata decides; the vault's LastModifyTime breaks ties. Verify before
// upload: upload counts on from the counter verify read.
//
// After every successful upload, download or merge the engine keeps the
// synced file beside the vault as the base copy (QVLSyncFiles). With it,
// verify also tells when both the vault and the cloud copy changed since
// they were last synced (bothChanged()), where an upload or a download would
// lose the other side's changes; a merge (QVLVaultMerge) then combines the
// three, uploads the result, and leaves vault, cloud copy and base equal.
class QVLSync : public QObject
{
    Q_OBJECT
public:
    // Verify results.
    enum Verdict {
        kCloudNewer = 1,
        kNothingToDo = 0,
        kLocalNewer = -1,
        kCloudFormatTooNew = -2,
    };
    // Engine progress types (the client adds its own, CloudDriveBase::ProgressType).
    enum ProgressType {
        kProgressVerifyStart = 3,
        kProgressUploadStart = 4,
        kProgressMergeStart = 5,
    };
    // Merge results. On any result but kMergeDone the vault and its base
    // copy are as they were; so is the cloud copy, except after
    // kMergeVaultChanged.
    enum MergeResult {
        kMergeDone = 1, // vault, cloud copy and base hold the merged vault
        kMergeFailed = 0, // a transfer or a file step failed (or no client)
        kMergeNoCloudCopy = -1, // the cloud holds no copy to merge with
        kMergeCloudFormatTooNew = -2, // the cloud copy comes from a newer format: not merged
        kMergePasswordDiffers = -3, // the two copies use different master passwords
        kMergeCloudUnreadable = -4, // the cloud copy does not open as this account's vault
        kMergeVaultChanged = -5, // the vault changed during the merge: the cloud copy holds the merge
        kMergeProtectionDiffers = -6, // the cloud copy is protected and this vault is not
    };

    static const QString kDriveName; // "aliyuncs", compared in lower case
    static const QString kObjectSalt; // 12 ASCII characters
    static constexpr double kVaultFormatVersion = 1.0;

    static const QString kMetaLastModified;
    static const QString kMetaLastCount;
    static const QString kMetaLastLanguage;
    static const QString kMetaLastMd5;
    static const QString kMetaMobile;
    static const QString kMetaMobileBc;
    static const QString kMetaVersion;
    // "1" on the copy of a protected vault, whose "x-oss-meta-mobile" and
    // "x-oss-meta-mobile-bc" then hold cloud verifiers, never verify codes.
    static const QString kMetaProtect;

    // E-mail, locale name and drive name from the vault. The vault defaults
    // to the process-wide one.
    explicit QVLSync(QVLData* vault = nullptr);
    QVLSync(const QString& email, const QString& systemLocalName, const QString& cloudDriveName,
            QVLData* vault = nullptr);
    ~QVLSync() override;

    int VerifyWhickDataFileIsNewer();
    bool DownloadQVLDataFromSvr();
    bool UploadQVLDataToSvr();
    // Merges the cloud copy into the vault and uploads the result (a
    // MergeResult). Asks nothing; the report of what it did is mergeReport().
    // The result is under the vault's file key: a standard cloud copy merged
    // into a protected vault becomes protected, as an upload would make it;
    // a protected cloud copy is not merged into a standard vault (that would
    // drop its protection).
    // A merge cut short (the program ended, the power went) is finished or
    // dropped by the next verify or merge on this vault, so that vault,
    // base and cloud copy are either all as they were or all merged.
    int MergeQVLDataWithSvr();
    const QVLMergeReport& mergeReport() const { return m_mergeReport; }

    // Set by verify: the vault and the cloud copy both changed since the
    // base copy (the cloud counter moved past the base's, and the vault is
    // not the base any more). The verify result stays the one the counters
    // give; this says that neither an upload nor a download keeps all
    // changes. False without a usable base copy.
    bool bothChanged() const { return m_bothChanged; }
    // Where the base copy of this vault lives.
    QString baseFilePath() const;

    // The account check against the cloud copy: 0 when the password's verify
    // code is the cloud copy's current one, 1 when it is the one before the
    // last password change, -1 otherwise or when the cloud cannot be asked.
    // For the copy of a protected vault the cloud verifiers of the key that
    // e-mail and password give are compared instead (one key derivation).
    static int checkUserPSWFromServer(const QString& strEmail, const QString& strPSW);

    // The master password a protected cloud copy is opened with before it
    // replaces the vault, when the file key in use does not open it (another
    // computer changed the password, or there is no vault yet). Kept until
    // this object goes, then wiped.
    void setDownloadPassword(const QString& password);
    // The last download failed only because no key at hand opened the
    // protected cloud copy: the master password it was made with is needed.
    bool downloadNeedsPassword() const { return m_downloadNeedsPassword; }

    // The object name for an e-mail address: 32 hexadecimal digits.
    static QString makeObjectName(const QString& email);

    // Lets the person end a running transfer (the sync dialog's Cancel):
    // user input is processed while a request waits, and cancel() ends the
    // request under way with CloudDriveBase::kOperCancelled; the operation
    // then fails and leaves the vault as a failure does.
    void setCancellable(bool on);
    void cancel();

    // The client's result of the last request (0 when the store answered it);
    // without a client, the result of a store that is not configured. Tells a
    // verify result of 0 from a cloud that could not be asked.
    int lastOperResult() const;

    // Where the copy is kept: the store settings for the host the last request
    // went to (the first host before any request).
    CloudSettings storeSettings() const;

    QString objectName() const { return m_objectName; }
    QString systemLocalName() const { return m_systemLocalName; }
    QString cloudDriveName() const { return m_cloudDriveName; }
    int counter() const { return m_counter; }
    KAZOSS* client() const { return m_client; }

    // The step that compacts the vault before an upload: by default the
    // vault's compress operation.
    void setCompressor(std::function<bool()> compressor) { m_compressor = std::move(compressor); }
    void useVaultCompressor();

    // Called with the name of each step of a merge as it is reached (tests
    // stop a merge there): "start", "downloaded", "merged", "journal",
    // "uploaded", "replaced", "done".
    void setStepHook(std::function<void(const QString&)> hook) { m_stepHook = std::move(hook); }

signals:
    void onOperProgress(int type, qint64 bytesCurrent, qint64 bytesTotal);

private slots:
    void _operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal);

private:
    void setParams(const QString& email, const QString& systemLocalName, const QString& cloudDriveName);
    bool driveEnabled() const;
    bool vaultFileExists() const;
    bool getMetaData(MetaData& meta);
    int localCounter();
    // Moves the checked download into the vault's place, the old file
    // staying until the new one is there.
    bool replaceVaultFile(const QString& downloaded, std::unique_ptr<QVLFileKey> key);
    // The key the downloaded file opens under: null for a standard vault file
    // (*opens true), else a protected one's key from the vault or the
    // download password; *opens false when none opens it.
    std::unique_ptr<QVLFileKey> keyForDownload(const QString& downloaded, bool* opens);
    // The key the vault file, its base and its cloud copy open with.
    QString fileKey() const;
    // Keeps the vault file as the base copy when its MD5 is expectedMd5;
    // otherwise (it changed meanwhile) no base is kept.
    void saveBase(const QString& expectedMd5);
    // Whether the vault changed since the base copy; false without a usable base.
    bool readBase(int* baseCounter, bool* localChanged);
    // Sets the upload metadata for a vault file and puts it into the store.
    bool putVaultFile(const QString& path, const QString& lastModified, int counter, const QString& md5);
    // The merged vault at mergedPath, in the cloud already, takes the
    // vault's place when the vault is still the one merged (localMd5), and
    // becomes the base. False (merged file dropped) otherwise.
    bool commitMerged(const QString& localMd5, const QString& mergedMd5);
    // Whether the downloaded cloud copy, which does not open under the file
    // key in use, is this protected vault under another master password
    // (rather than a damaged copy): meta is the copy's metadata.
    bool cloudUnderOtherPassword(const QString& cloudFile, const MetaData& meta) const;
    // The key the downloaded cloud copy opens under for a merge: the vault's
    // file key, or the vault key for a standard copy when this vault is
    // protected.
    QString cloudKeyForMerge(const QString& cloudFile) const;
    // Finishes (or drops) a merge that a journal says was cut short.
    void finishInterruptedMerge();
    void dropMergeFiles();
    void step(const char* name);

    int m_counter = 0;
    qint64 m_remoteLastModified = 0;
    KAZOSS* m_client = nullptr;
    QString m_objectName;
    QString m_email;
    QString m_cloudDriveName;
    QString m_systemLocalName;
    int m_verifyResult = kNothingToDo;
    bool m_downloadResult = false;
    bool m_uploadResult = false;
    bool m_bothChanged = false;
    int m_mergeResult = kMergeFailed;
    QVLMergeReport m_mergeReport;
    std::function<void(const QString&)> m_stepHook;

    QVLData* m_vault = nullptr;
    bool m_counterFromCloud = false;
    std::function<bool()> m_compressor;
    QString m_downloadPassword;
    bool m_downloadNeedsPassword = false;
};
