// libFuzzer target: the parsing of both importers (CSV rows and record
// texts, export documents and the label id mapping) on arbitrary bytes.
#include "vault/QVLCsv.h"
#include "vault/QVLImport_CSV.h"
#include "vault/QVLImport_QVLE.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    // CSV: every converted record must be one JSON object.
    const QStringList records = QVLImport_CSV::convert(text, QStringLiteral("Note"));
    for (const QString& record : records) {
        if (!QJsonDocument::fromJson(record.toUtf8()).isObject()) {
            __builtin_trap();
        }
    }
    // A cell written by the export reads back unchanged.
    QString line;
    QVLCsv::appendCell(line, text);
    const QVector<QStringList> rows = QVLCsv::readRows(line);
    if (!text.trimmed().isEmpty() && (rows.size() != 1 || rows.first().value(0) != text)) {
        __builtin_trap();
    }

    // Export documents.
    QVLImport_QVLE::Document document;
    if (QVLImport_QVLE::parseDocument(text, &document)) {
        QHash<QString, QString> idMap;
        for (const auto& label : document.labels) {
            idMap.insert(label.first, QString::number(idMap.size() + 1));
        }
        for (const QJsonValue& entry : document.passwords) {
            QVLImport_QVLE::mapLabelIds(entry.toObject().value(QStringLiteral("Labels")).toString(), idMap);
        }
    }
    return 0;
}
