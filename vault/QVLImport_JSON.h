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
    // A file above the size limit, not text, or nested too deep is refused
    // with error() set.
    bool Import();

    // The records of the export and the format in words; false when the text
    // is not such an export (an encrypted one included).
    static bool pendingRecords(const QString& text, QVector<Pending>* out, QString* format);

    // Whether the text nests deeper than the vault stores (a real export is
    // a few levels deep): such a file is refused before it is parsed, like
    // an export document whose fields nest too deep.
    static bool tooDeep(const QString& text);
};
