#include "vault/QVLListReader.h"

#include "vault/QVLListText.h"
#include "vault/QVLRecordCodec.h"
#include "vault/QVLThreadConnection.h"
#include "vault/QVLWorkerThread.h"

#include <QSqlQuery>
#include <QSqlRecord>

QVLListReader::QVLListReader(const QString& path, QString keyText, const QString& recordKey)
{
    m_worker = std::make_unique<QVLWorkerThread>(
        [this, path, key = std::move(keyText), recordKey](const QAtomicInt& cancelled) mutable {
            run(path, std::move(key), recordKey, cancelled);
        });
}

QVLListReader::~QVLListReader() = default;

void QVLListReader::run(const QString& path, QString keyText, const QString& recordKey, const QAtomicInt& cancelled)
{
    QVLThreadConnection connection(path, std::move(keyText));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!connection.isOpen() || !query.exec(QLatin1String(QVLRecordCodec::kSelectAll))) {
        put(QString(), true);
        return;
    }
    const QVLRecordCodec::Columns columns(query.record());
    QVLListText text(QVLRecordCodec(recordKey), kPartRoom);
    while (!cancelled.loadAcquire() && query.next()) {
        text.add(query, columns);
        if (text.pendingChars() >= kPartChars) {
            put(text.takePart(kPartRoom), false);
        }
    }
    query.finish();
    put(text.takeLast(), true);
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
