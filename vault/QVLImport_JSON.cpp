#include "vault/QVLImport_JSON.h"

#include "support/KAZLog.h"
#include "vault/QVLData.h"
#include "vault/QVLForeignImport.h"
#include "vault/QVLJson.h"
#include "vault/QVLTransaction.h"

QVLImport_JSON::QVLImport_JSON(const QString& path, QVLData* vault)
    : QVLImport(path, vault)
{
}

QVLImport_JSON::~QVLImport_JSON() = default;

bool QVLImport_JSON::tooDeep(const QString& text)
{
    return QVLJson::nestingDepth(text) > QVLJson::kMaxWriteDepth;
}

bool QVLImport_JSON::pendingRecords(const QString& text, QVector<Pending>* out, QString* format)
{
    QVLForeignImport::Mapped mapped;
    if (tooDeep(text) || !QVLForeignImport::mapBitwardenJson(text, &mapped)) {
        return false;
    }
    *format = mapped.format;
    const QVLImportedRecord::Titles titles = QVLImportedRecord::Titles::current();
    out->clear();
    out->reserve(mapped.records.size());
    for (const QVLImportedRecord& record : mapped.records) {
        out->append({ record.toRecord(QString(), titles), record.labels, record.star });
    }
    return true;
}

bool QVLImport_JSON::Import()
{
    QString text;
    QVector<Pending> records;
    QString format;
    if (!readFile(&text)) {
        return false;
    }
    if (tooDeep(text)) {
        setError(kErrorTooDeep);
        return false;
    }
    if (!pendingRecords(text, &records, &format) || !vault()->openDatabase()) {
        return false;
    }
    setFormat(format);
    KAZ_LOG_DEBUG("Start import Password.");
    // The records and their labels go in together or not at all.
    QVLTransaction transaction(vault()->database());
    const bool ok = transaction.isActive() && writeRecords(records) && transaction.commit();
    KAZ_LOG_DEBUG("End import Password.");
    return ok;
}
