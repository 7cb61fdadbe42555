#include "support/PrivateSaveFile.h"

#include "support/PrivateFiles.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

PrivateSaveFile::PrivateSaveFile(const QString& target)
    : m_target(target)
{
}

PrivateSaveFile::~PrivateSaveFile()
{
    cancel();
}

bool PrivateSaveFile::open()
{
    cancel();
    m_failed = false;
    if (m_target.isEmpty() || QFileInfo(m_target).isDir()) {
        return false;
    }
    // QTemporaryFile creates its file 0600 at most; setPermissions makes it
    // exactly that whatever the umask, before any content is written.
    m_temp = std::make_unique<QTemporaryFile>(m_target + QStringLiteral(".XXXXXX"));
    if (!m_temp->open() || !m_temp->setPermissions(PrivateFiles::kFilePermissions)) {
        m_temp.reset();
        return false;
    }
    return true;
}

bool PrivateSaveFile::write(const QByteArray& data)
{
    if (!m_temp || m_failed) {
        return false;
    }
    if (m_temp->write(data) != data.size()) {
        m_failed = true;
    }
    return !m_failed;
}

QIODevice* PrivateSaveFile::device() const
{
    return m_temp.get();
}

bool PrivateSaveFile::commit()
{
    if (!m_temp || m_failed || m_temp->error() != QFileDevice::NoError || !m_temp->flush()
        || ::fsync(m_temp->handle()) != 0) {
        cancel();
        return false;
    }
    const QString temp = m_temp->fileName();
    m_temp->close();
    if (!PrivateFiles::replaceFile(temp, m_target)) {
        cancel();
        return false;
    }
    m_temp->setAutoRemove(false);
    m_temp.reset();
    return true;
}

void PrivateSaveFile::cancel()
{
    // The temporary file goes with its object (auto-remove).
    m_temp.reset();
}
