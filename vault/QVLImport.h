#pragma once

#include <QObject>
#include <QString>

class QVLData;

// Base of the importers: the file to read and the vault to read it into.
// An importer lives for one import.
class QVLImport : public QObject
{
    Q_OBJECT
public:
    // vault: the vault to import into (null: the process-wide one).
    explicit QVLImport(const QString& path, QVLData* vault = nullptr);
    ~QVLImport() override;

    QString path() const { return m_path; }

    // Reads an export document (type "QVLE") or a CSV file ("CSV"; the type
    // is compared exactly) into the vault under the busy sign. False for any
    // other type, while the records are locked, and when the import fails,
    // which then leaves the vault as it was.
    static bool importFile(QVLData& vault, const QString& path, const QString& type);

    // The whole file as text: a byte-order mark selects its Unicode encoding,
    // a file without one is read in the local 8-bit encoding. False when the
    // file cannot be opened.
    bool readFile(QString* text) const;

protected:
    QVLData* vault() const { return m_vault; }
    // Adds the records (a JSON array of count records) and checks that every
    // one of them arrived; the caller's transaction takes them back otherwise.
    bool insertRecords(const QString& recordsJson, int count);

private:
    QString m_path;
    QVLData* m_vault;
};
