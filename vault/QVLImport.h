#pragma once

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
    static Outcome run(QVLData& vault, const QString& path, const QString& type, bool keepDuplicates = false);
    static bool importFile(QVLData& vault, const QString& path, const QString& type);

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

    // The whole file as text: a byte-order mark selects its Unicode encoding,
    // a file without one is read in the local 8-bit encoding. False when the
    // file cannot be opened.
    bool readFile(QString* text) const;

    int added() const { return m_added; }
    int skipped() const { return m_skipped; }
    QString format() const { return m_format; }
    void setKeepDuplicates(bool keep) { m_keepDuplicates = keep; }

protected:
    QVLData* vault() const { return m_vault; }
    // Adds the records (a JSON array of count records) and checks that every
    // one of them arrived; the caller's transaction takes them back otherwise.
    bool insertRecords(const QString& recordsJson, int count);
    // Adds the records that the vault does not hold yet, in the caller's
    // transaction: labels made by name, stars set; counts added and skipped.
    bool writeRecords(const QVector<Pending>& records);
    // The keys of the records outside the trash.
    QSet<QString> knownKeys();
    bool keepDuplicates() const { return m_keepDuplicates; }
    void setFormat(const QString& format) { m_format = format; }
    void countSkipped() { ++m_skipped; }
    void countAdded(int n) { m_added += n; }

private:
    QString m_path;
    QVLData* m_vault;
    int m_added = 0;
    int m_skipped = 0;
    bool m_keepDuplicates = false;
    QString m_format;
};
