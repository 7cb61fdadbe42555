#include "app/VaultChangeWatch.h"

#include "vault/QVLData.h"
#include "vault/QVLPassword.h"
#include "vault/QVLTransaction.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <sys/stat.h>

namespace {

// SQLite's primary result codes for a database that another connection holds.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

} // namespace

VaultChangeWatch::VaultChangeWatch(QVLData& vault, QObject* parent)
    : QObject(parent)
    , m_vault(vault)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &VaultChangeWatch::check);
}

void VaultChangeWatch::start()
{
    bool busy = false;
    m_fileId = fileIdentity();
    if (!readState(&m_lastModifyTime, &m_dataVersion, &busy)) {
        m_lastModifyTime.clear();
        m_dataVersion = -1;
    }
    m_active = true;
    m_timer.start();
}

void VaultChangeWatch::stop()
{
    m_active = false;
    m_timer.stop();
}

QByteArray VaultChangeWatch::fileIdentity() const
{
    struct stat st;
    if (::stat(QFile::encodeName(m_vault.dataFilePath()).constData(), &st) != 0) {
        return QByteArray();
    }
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

bool VaultChangeWatch::readState(QString* lastModifyTime, qint64* dataVersion, bool* busy)
{
    *busy = false;
    const auto failed = [busy](const QSqlError& error) {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        *busy = code == kSqliteBusy || code == kSqliteLocked;
        return false;
    };
    if (!m_vault.openDatabase()) {
        return failed(m_vault.database().lastError());
    }
    QSqlQuery query(m_vault.database());
    if (!query.exec(QStringLiteral("SELECT LastModifyTime FROM tb_user WHERE ID = 1")) || !query.next()) {
        return failed(query.lastError());
    }
    *lastModifyTime = query.value(0).toString();
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next()) {
        return failed(query.lastError());
    }
    *dataVersion = query.value(0).toLongLong();
    return true;
}

void VaultChangeWatch::check()
{
    // Not in the middle of the program's own work: a dialog (sync, password
    // change ...) or a transaction of its own lets events run meanwhile.
    if (!m_active || QApplication::activeModalWidget()
        || (m_vault.isOpen() && QVLTransaction::inTransaction(m_vault.database()))) {
        return;
    }
    const QByteArray fileId = fileIdentity();
    const bool replaced = fileId != m_fileId;
    if (replaced) {
        // The connection still reads the file that was replaced; the next
        // query opens the one now at the path.
        m_vault.closeDatabase();
    }
    QString lastModifyTime;
    qint64 dataVersion = -1;
    bool busy = false;
    if (!readState(&lastModifyTime, &dataVersion, &busy)) {
        if (busy) {
            return; // another program writes right now: the next check sees it
        }
        stop();
        emit unreadable();
        return;
    }
    if (!replaced && lastModifyTime == m_lastModifyTime && dataVersion == m_dataVersion) {
        return;
    }
    // Another connection committed (or the file is another): not this program's own change.
    const bool fromElsewhere = replaced || dataVersion != m_dataVersion;
    m_fileId = fileId;
    m_lastModifyTime = lastModifyTime;
    m_dataVersion = dataVersion;
    if (!fromElsewhere) {
        return;
    }
    // The records are encrypted under the key of the stored password hash;
    // another key than the one in use means the password changed elsewhere.
    const QString key = QVLPassword::instance().key();
    if (key.isEmpty() || QVLPassword::deriveKey(m_vault.selectUserValue(QStringLiteral("Password"))) != key) {
        stop();
        emit unreadable();
        return;
    }
    emit changed();
}
