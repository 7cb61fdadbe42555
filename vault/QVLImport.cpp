#include "vault/QVLImport.h"

#include "vault/QVLData.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"
#include "vault/QVLInteraction.h"
#include "vault/QVLTextFile.h"

#include <QSqlQuery>

const QString QVLImport::kNoError;
const QString QVLImport::kErrorMissing = QStringLiteral("missing");
const QString QVLImport::kErrorNotRegular = QStringLiteral("notRegular");
const QString QVLImport::kErrorUnreadable = QStringLiteral("unreadable");
const QString QVLImport::kErrorTooLarge = QStringLiteral("tooLarge");
const QString QVLImport::kErrorEncoding = QStringLiteral("encoding");
const QString QVLImport::kErrorTooDeep = QStringLiteral("tooDeep");

namespace {

qint64 recordCount(QVLData* vault)
{
    QSqlQuery query(vault->database());
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM tb_password")) && query.next()) {
        return query.value(0).toLongLong();
    }
    return -1;
}

} // namespace

QVLImport::QVLImport(const QString& path, QVLData* vault)
    : m_path(path)
    , m_vault(vault ? vault : &QVLData::instance())
{
}

QVLImport::~QVLImport() = default;

bool QVLImport::importFile(QVLData& vault, const QString& path, const QString& type, QString* error)
{
    QVLInteraction::Busy busy;
    if (error) {
        error->clear();
    }
    if (type != QLatin1String("QVLE") && type != QLatin1String("CSV")) {
        return false;
    }
    if (vault.recordWritesLocked()) {
        return false;
    }
    bool ok = false;
    QString reason;
    if (type == QLatin1String("QVLE")) {
        QVLImport_QVLE importer(path, &vault);
        ok = importer.Import();
        reason = importer.error();
    } else {
        QVLImport_CSV importer(path, &vault);
        ok = importer.Import();
        reason = importer.error();
    }
    if (error && !ok) {
        *error = reason;
    }
    return ok;
}

bool QVLImport::readFile(QString* text)
{
    switch (QVLTextFile::read(m_path, text)) {
    case QVLTextFile::Error::None:
        return true;
    case QVLTextFile::Error::Missing:
        setError(kErrorMissing);
        break;
    case QVLTextFile::Error::NotRegular:
        setError(kErrorNotRegular);
        break;
    case QVLTextFile::Error::Unreadable:
        setError(kErrorUnreadable);
        break;
    case QVLTextFile::Error::TooLarge:
        setError(kErrorTooLarge);
        break;
    case QVLTextFile::Error::Encoding:
        setError(kErrorEncoding);
        break;
    }
    return false;
}

bool QVLImport::insertRecords(const QString& recordsJson, int count)
{
    if (count <= 0 || !m_vault->openDatabase()) {
        return false;
    }
    const qint64 before = recordCount(m_vault);
    if (before < 0 || m_vault->addPasswordData(recordsJson) == -1) {
        return false;
    }
    return recordCount(m_vault) == before + count;
}

bool QVLImport::beginRecords()
{
    m_batch.clear();
    m_inBatch = 0;
    m_added = 0;
    m_countBefore = m_vault->openDatabase() ? recordCount(m_vault) : -1;
    return m_countBefore >= 0;
}

bool QVLImport::addRecord(const QString& recordJson)
{
    m_batch.append(m_inBatch == 0 ? QLatin1Char('[') : QLatin1Char(','));
    m_batch.append(recordJson);
    ++m_inBatch;
    return m_inBatch < kBatchRecords || flushBatch();
}

bool QVLImport::flushBatch()
{
    if (m_inBatch == 0) {
        return true;
    }
    m_batch.append(QLatin1Char(']'));
    const bool ok = m_vault->addPasswordData(m_batch) != -1;
    m_added += m_inBatch;
    m_batch.clear();
    m_inBatch = 0;
    return ok;
}

bool QVLImport::finishRecords()
{
    if (!flushBatch() || m_added == 0) {
        return false;
    }
    return recordCount(m_vault) == m_countBefore + m_added;
}
