#pragma once

#include "vault/QVLImport.h"

// Reads Bitwarden's unencrypted JSON export into the vault: its items with
// their folders as labels, in one transaction.
class QVLImport_JSON : public QVLImport
{
    Q_OBJECT
public:
    explicit QVLImport_JSON(const QString& path, QVLData* vault = nullptr);
    ~QVLImport_JSON() override;

    // True when every new record arrived; the vault is unchanged otherwise.
    bool Import();

    // The records of the export and the format in words; false when the text
    // is not such an export (an encrypted one included).
    static bool pendingRecords(const QString& text, QVector<Pending>* out, QString* format);
};
