#include "vault/QVLListReader.h"

#include "passtools/QVLSecretMemory.h"
#include "vault/KazSqlDriver.h"
#include "vault/QVLConnection.h"
#include "vault/QVLListText.h"
#include "vault/QVLRecordCodec.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

namespace {

QString connectionName(const void* reader)
{
    return QStringLiteral("QVLListReader-%1").arg(quintptr(reader), 0, 16);
}

} // namespace

QVLListReader::QVLListReader(const QString& path, QString keyText, const QString& recordKey)
{
    KazSqlDriver::registerDriver();
    m_thread.reset(QThread::create(
        [this, path, key = std::move(keyText), recordKey]() mutable { run(path, std::move(key), recordKey); }));
    m_thread->start();
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        m_appGone = QObject::connect(app, &QObject::destroyed, [this] { stop(); });
    }
}

QVLListReader::~QVLListReader()
{
    QObject::disconnect(m_appGone);
    stop();
}

void QVLListReader::stop()
{
    m_cancelled.storeRelease(1);
    m_thread->wait();
}

void QVLListReader::run(const QString& path, QString keyText, const QString& recordKey)
{
    const QString name = connectionName(this);
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(KazSqlDriver::kDriverName, name);
        db.setDatabaseName(path);
        opened = db.open(QVLConnection::kUserName, keyText);
        QVLSecretMemory::wipe(keyText);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        opened = opened && query.exec(QLatin1String(QVLRecordCodec::kSelectAll));
        if (opened) {
            const QVLRecordCodec::Columns columns(query.record());
            QVLListText text(QVLRecordCodec(recordKey), kPartChars + kPartChars / 8);
            while (!m_cancelled.loadAcquire() && query.next()) {
                text.add(query, columns);
                if (text.pendingChars() >= kPartChars) {
                    put(text.takePart(kPartChars + kPartChars / 8), false);
                }
            }
            put(text.takeLast(), true);
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!opened) {
        put(QString(), true);
    }
}

void QVLListReader::put(QString part, bool last)
{
    QMutexLocker lock(&m_mutex);
    if (!part.isNull()) {
        m_parts.push_back(std::move(part));
    }
    m_finished = m_finished || last;
    m_ready.wakeAll();
}

QString QVLListReader::takePart()
{
    if (m_over) {
        return QString();
    }
    QMutexLocker lock(&m_mutex);
    while (m_parts.empty() && !m_finished) {
        m_ready.wait(&m_mutex);
    }
    if (m_parts.empty()) {
        m_over = true;
        return QString();
    }
    QString part = std::move(m_parts.front());
    m_parts.pop_front();
    ++m_taken;
    m_over = m_finished && m_parts.empty();
    return part;
}
