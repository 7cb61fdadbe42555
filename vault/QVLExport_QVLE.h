#pragma once

#include "vault/QVLExport.h"

// Writes the export document (".qvle"): one JSON object with the label list
// and the record list exactly as the pages get them, the fields in clear,
// trash included. The import reads it back.
class QVLExport_QVLE : public QVLExport
{
public:
    QVLExport_QVLE(const QString& path, QVLData* vault = nullptr);
    ~QVLExport_QVLE() override;

    QString text() override;
    // The document around a label list text and a record list text.
    static QString documentText(const QString& labels, const QString& records);
};
