#pragma once

#include <QString>

#include <memory>

class QSqlQuery;
class QVLConnection;
class QVLListReader;

// The password records (tb_password): the record list, adding, updating,
// deleting, emptying the trash, the sample records of a new vault, and the
// re-encryption of every record's fields when the record key changes. Every
// record crosses between text and row through QVLRecordCodec, under the
// current record key (QVLPassword). Every change stamps LastModifyTime.
class QVLRecordStore
{
public:
    explicit QVLRecordStore(QVLConnection& connection);
    ~QVLRecordStore();

    QVLRecordStore(const QVLRecordStore&) = delete;
    QVLRecordStore& operator=(const QVLRecordStore&) = delete;

    // "[" + the record texts in ascending id order, trash included, joined by ",\r\n" + "]".
    QString getAllPasswordData();
    // The record list as the main page reads it, made for vaults of tens of
    // thousands of records: one JSON object
    //   {"Records":[...],"Icons":[...],"Order":[...]}
    // "Records" holds the record texts in ascending id order, trash included,
    // each with "Icon" as the place of its icon in "Icons", which holds each
    // distinct icon once; "Order" holds the places of the records in
    // "Records" sorted by title (in lower case, compared as UTF-16 code
    // units, as the page sorts; equal titles by id), so that the page need
    // not sort them. The text is built once, in one pass over the rows.
    QString getPasswordList();
    // The same list in parts (QVLListText), read on a thread of its own
    // (QVLListReader): first = true begins a reading, false takes the next
    // part of the reading begun. A reading started ahead (startListReading)
    // serves the first part unless the vault was written or opened again
    // since. A vault that does not open on the reader's connection gives the
    // whole list at once, as getPasswordList; "" when no reading is under
    // way (it was stopped, or the last part was taken).
    QString getPasswordListPart(bool first);
    // Starts reading the list ahead, for the next getPasswordListPart(true):
    // the main window does as the vault opens, while its page loads.
    void startListReading();
    // Stops a reading under way (the vault locks or closes).
    void stopListReading();
    // The record text of one record; "" when there is none with that id.
    QString getPasswordData(const QString& id);
    // Inserts the records of a JSON array text with the caller's query (and
    // in the caller's transaction, if any): the id of the record inserted
    // for the last element, -1 when that one was not inserted.
    int InsertDataToDatabase(QSqlQuery& query, const QString& dataJson);
    // The same in a transaction of its own (or the caller's), stamped.
    int addPasswordData(const QString& dataJson);
    // One record object; a missing fields object keeps the stored fields.
    // Changed fields or notes put the stored ones into the record's history
    // (QVLRecordHistory).
    bool updatePasswordData(const QString& dataJson);
    bool deletePasswordData(const QString& id);
    bool emptyTrash();

    // Creates the table and inserts the sample records of the current
    // language, in one transaction.
    bool initPasswordTable();
    // The sample records file beside the current language file.
    static QString samplesFilePath();

    // Records must not be written: no record key is set while the vault has
    // an account or records that call for one (they would be stored in clear).
    bool recordWritesLocked();

    // Re-encrypts the fields of every record from oldKey to newKey, in the
    // caller's transaction; false at the first record that fails.
    bool reencrypt(const QString& oldKey, const QString& newKey);

    // While one lives, record writes are refused: a password change
    // re-encrypts the records with events running, and a record written
    // meanwhile would be stored under the wrong key.
    class Rekeying
    {
    public:
        explicit Rekeying(QVLRecordStore& store);
        ~Rekeying();

        Rekeying(const Rekeying&) = delete;
        Rekeying& operator=(const Rekeying&) = delete;

    private:
        QVLRecordStore& m_store;
        bool m_wasRekeying;
    };

private:
    QVLConnection& m_connection;
    std::unique_ptr<QVLListReader> m_listReader;
    quint64 m_listReaderMark = 0; // the connection's change mark when the reading began
    bool m_rekeying = false;
};
