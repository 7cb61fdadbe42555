#pragma once

#include "vault/QVLImport.h"

#include <QHash>
#include <QJsonArray>
#include <QPair>
#include <QVector>

// Reads an export document into the vault: its labels (matched by name with
// the vault's own) and its records, in one transaction.
class QVLImport_QVLE : public QVLImport
{
    Q_OBJECT
public:
    // An export document's content: labels as (id in the exporting vault,
    // name) in document order, and the record objects.
    struct Document
    {
        QVector<QPair<QString, QString>> labels;
        QJsonArray passwords;
    };

    explicit QVLImport_QVLE(const QString& path, QVLData* vault = nullptr);
    ~QVLImport_QVLE() override;

    // True when every label and every record arrived; the vault is unchanged
    // otherwise.
    bool Import();

    // Parses and checks an export document: one JSON object whose "Labels"
    // (when present) is a list of one-member objects with a text value and
    // whose "Passwords" (when present) is a list of objects.
    static bool parseDocument(const QString& text, Document* document);
    // A record's label reference text with every label id found in idMap
    // replaced by the id it maps to; separators and other ids stay.
    static QString mapLabelIds(const QString& labels, const QHash<QString, QString>& idMap);
    // The records of an export document with the names of their labels, for a preview.
    static bool pendingRecords(const QString& text, QVector<Pending>* out, QString* format);
};
