#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

// A file written whole and put in place in one step, readable by the user
// only: what is written goes into a temporary 0600 file beside the target;
// commit() syncs it and renames it over the target (PrivateFiles::replaceFile),
// so the target holds its old content or the complete new one, never a part.
// Like QSaveFile, but private whatever the umask and with the folder synced.
// Without commit() the temporary file is removed and the target untouched.
class PrivateSaveFile
{
public:
    explicit PrivateSaveFile(const QString& target);
    ~PrivateSaveFile();

    PrivateSaveFile(const PrivateSaveFile&) = delete;
    PrivateSaveFile& operator=(const PrivateSaveFile&) = delete;

    // Creates the temporary file; false when it cannot be created.
    bool open();
    // Appends data; a short write marks the file failed (commit() then refuses).
    bool write(const QByteArray& data);
    // The temporary file as a device, for writers that take one.
    QIODevice* device() const;
    // Puts the complete file in the target's place; false (target untouched)
    // after a failed write or when the sync or rename fails.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    QString target() const { return m_target; }

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_temp;
    bool m_failed = false;
};
