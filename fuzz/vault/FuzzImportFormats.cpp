// libFuzzer target: recognising other password managers' headers and mapping
// their rows, and Bitwarden's JSON export, on arbitrary bytes. A header is
// recognised only with one meaning per cell; every mapped record makes a
// record object the vault's add takes.
#include "vault/QVLCsv.h"
#include "vault/QVLForeignFormat.h"
#include "vault/QVLForeignImport.h"
#include "vault/QVLImport.h"
#include "vault/QVLImportedRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

void checkRecords(const QVLForeignImport::Mapped& mapped)
{
    const QVLImportedRecord::Titles titles { "User name", "Password", "Website", "One-time code" };
    for (const QVLImportedRecord& record : mapped.records) {
        const QJsonObject object = record.toRecord(QString(), titles);
        if (!object.value(QStringLiteral("Fields")).toObject().value(QStringLiteral("Fields")).isArray()
            || !object.value(QStringLiteral("Title")).isString()) {
            __builtin_trap();
        }
        if (QVLImport::duplicateKeys(object).isEmpty()) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    const QVector<QStringList> rows = QVLCsv::readRows(text);
    if (!rows.isEmpty()) {
        QVector<QVLForeignFormat::Role> roles;
        const QVLForeignFormat* format = QVLForeignFormat::recognise(rows.first(), &roles);
        if (format && roles.size() != rows.first().size()) {
            __builtin_trap();
        }
    }
    QVLForeignImport::Mapped mapped;
    if (QVLForeignImport::mapRows(rows, &mapped)) {
        if (mapped.records.size() != rows.size() - 1) {
            __builtin_trap();
        }
        checkRecords(mapped);
    }
    if (QVLForeignImport::mapBitwardenJson(text, &mapped)) {
        checkRecords(mapped);
    }
    QVLForeignImport::parseTime(text);
    return 0;
}
