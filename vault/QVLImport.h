#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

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

    // What an import did.
    struct Outcome
    {
        bool ok = false;
        int added = 0;
        // Records the vault held already (same title, user name, password and web address).
        int skipped = 0;
        // The format the file was read as, in words.
        QString format;
    };

    // Reads an export document (type "QVLE"), a CSV file ("CSV": another
    // password manager's with its header row, or the program's own form) or
    // a Bitwarden JSON export ("JSON") into the vault under the busy sign; the
    // type is compared exactly. Not ok for any other type, while the records
    // are locked, and when the import fails, which then leaves the vault as
    // it was. Records the vault holds already are skipped and counted unless
    // keepDuplicates.
    // error (optional) gets the reason of a refusal, one of the kError
    // texts, or kNoError.
    static Outcome run(QVLData& vault, const QString& path, const QString& type, bool keepDuplicates = false,
                       QString* error = nullptr);
    static bool importFile(QVLData& vault, const QString& path, const QString& type, QString* error = nullptr);

    // The records a file would add, as they will be stored, without writing
    // anything: {"ok":bool,"format":text,"count":n,"records":[{"title","user",
    // "url","labels","star"}]} with the first max records.
    static QString preview(const QString& path, const QString& type, int max);

    // The formats the import reads, in words.
    static QStringList formatNames();

    // What makes two records the same for the import: the same title, user
    // name, password and first web address (read from a record object's
    // fields as the pages read them), or the same title, field titles and
    // values, and notes (what the program's own CSV keeps when it loses the
    // field types). A record without user name, password and web address is
    // the same only by content.
    static QStringList duplicateKeys(const QJsonObject& record);
    // Whether known holds one of the record's keys; when not, they are added.
    static bool seenBefore(QSet<QString>& known, const QJsonObject& record);

    // A record on its way in: the record object and the names of its labels.
    struct Pending
    {
        QJsonObject record;
        QStringList labels;
        bool star = false;
    };

    // The whole file as text (QVLTextFile: a regular file of at most 100 MB,
    // its encoding from its byte-order mark, else UTF-8 when valid, else the
    // locale's legacy encoding or Windows-1252). False, with error() set,
    // when it cannot be read.
    bool readFile(QString* text);

    // Why the import was refused (a kError text), kNoError otherwise.
    QString error() const { return m_error; }

    int added() const { return m_added; }
    int skipped() const { return m_skipped; }
    QString format() const { return m_format; }
    void setKeepDuplicates(bool keep) { m_keepDuplicates = keep; }

protected:
    QVLData* vault() const { return m_vault; }
    void setError(const QString& error) { m_error = error; }
    // Adds the records (a JSON array of count records) and checks that every
    // one of them arrived; the caller's transaction takes them back otherwise.
    bool insertRecords(const QString& recordsJson, int count);
    // Adds the records that the vault does not hold yet, in the caller's
    // transaction: labels made by name, stars set; counts added and skipped.
    // beginRecords(), addPending() for each, finishRecords().
    bool writeRecords(const QVector<Pending>& records);
    // One record on its way in, between beginRecords() and finishRecords():
    // skipped and counted when the vault or this import holds it already
    // (unless keepDuplicates), else its labels made by name and the record
    // handed to addRecord(), its star set by finishRecords().
    bool addPending(const Pending& pending);
    // The keys of the records outside the trash.
    QSet<QString> knownKeys();
    bool keepDuplicates() const { return m_keepDuplicates; }
    void setFormat(const QString& format) { m_format = format; }
    void countSkipped() { ++m_skipped; }
    void countAdded(int n) { m_added += n; }

    // Records handed over one at a time and added in batches, inside the
    // caller's transaction, so that a large file never exists as one text:
    // beginRecords(), addRecord() for each, finishRecords(), which adds the
    // rest, checks that every record arrived and stars the starred ones.
    // Adding nothing fails unless every record was skipped as held already.
    bool beginRecords();
    bool addRecord(const QString& recordJson);
    bool finishRecords();
    int recordsAdded() const { return m_added; }

    static constexpr int kBatchRecords = 500;

private:
    bool flushBatch();
    // Stars the records addPending() was given starred, once all are added.
    bool setStars();

    QString m_path;
    QVLData* m_vault;
    QString m_error;
    QString m_batch;
    int m_inBatch = 0;
    int m_added = 0;
    int m_skipped = 0;
    qint64 m_countBefore = -1;
    bool m_keepDuplicates = false;
    QString m_format;
    // Duplicate keys of the vault's records and of those added so far.
    QSet<QString> m_known;
    // Label ids by name, made on first use.
    QHash<QString, QString> m_labelIds;
    // Positions (in order of adding) of the records to star.
    QVector<int> m_starred;
};
