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
    // Why an import was refused, as the pages name it (they say it in the
    // user's language); kNoError when it was not refused for a reason of
    // its own.
    static const QString kNoError; // ""
    static const QString kErrorMissing; // "missing": no file at the path
    static const QString kErrorNotRegular; // "notRegular": a folder, FIFO or device
    static const QString kErrorUnreadable; // "unreadable"
    static const QString kErrorTooLarge; // "tooLarge": above QVLTextFile::kMaxBytes
    static const QString kErrorEncoding; // "encoding": not text in a known encoding
    static const QString kErrorTooDeep; // "tooDeep": fields nested too deep to be stored

    // vault: the vault to import into (null: the process-wide one).
    explicit QVLImport(const QString& path, QVLData* vault = nullptr);
    ~QVLImport() override;

    QString path() const { return m_path; }

    // Reads an export document (type "QVLE") or a CSV file ("CSV"; the type
    // is compared exactly) into the vault under the busy sign. False for any
    // other type, while the records are locked, and when the import fails,
    // which then leaves the vault as it was; error (optional) then gets the
    // reason, one of the kError texts, or kNoError.
    static bool importFile(QVLData& vault, const QString& path, const QString& type, QString* error = nullptr);

    // The whole file as text (QVLTextFile: a regular file of at most 100 MB,
    // its encoding from its byte-order mark, else UTF-8 when valid, else the
    // locale's legacy encoding or Windows-1252). False, with error() set,
    // when it cannot be read.
    bool readFile(QString* text);

    // Why the import was refused (a kError text), kNoError otherwise.
    QString error() const { return m_error; }

protected:
    QVLData* vault() const { return m_vault; }
    void setError(const QString& error) { m_error = error; }
    // Adds the records (a JSON array of count records) and checks that every
    // one of them arrived; the caller's transaction takes them back otherwise.
    bool insertRecords(const QString& recordsJson, int count);

    // Records handed over one at a time and added in batches, inside the
    // caller's transaction, so that a large file never exists as one text:
    // beginRecords(), addRecord() for each, finishRecords(), which adds the
    // rest and checks that every record arrived.
    bool beginRecords();
    bool addRecord(const QString& recordJson);
    bool finishRecords();
    int recordsAdded() const { return m_added; }

    static constexpr int kBatchRecords = 500;

private:
    bool flushBatch();

    QString m_path;
    QVLData* m_vault;
    QString m_error;
    QString m_batch;
    int m_inBatch = 0;
    int m_added = 0;
    qint64 m_countBefore = -1;
};
