#pragma once

#include <QString>

class QVLData;

// Base of the exporters: the file to write and the vault to read. An
// exporter lives for one export. The files hold every password in clear
// text, so they are created readable by the user only.
class QVLExport
{
public:
    QVLExport(const QString& path, QVLData* vault);
    virtual ~QVLExport();

    QVLExport(const QVLExport&) = delete;
    QVLExport& operator=(const QVLExport&) = delete;

    QString path() const { return m_path; }

    // Writes the file under the busy sign; false when it cannot be written in full.
    bool Export();
    // The file's text (without the byte-order mark).
    virtual QString text() = 0;
    // Whether the file starts with the UTF-8 byte-order mark.
    virtual bool byteOrderMark() const { return true; }

    // Asks where to export to and writes the export document (a name ending
    // ".qvle") or the CSV file (".csv"), letter case ignored. False when
    // cancelled, for the vault file itself, for any other suffix (an existing
    // file of the chosen name is deleted all the same) and when the file
    // cannot be written.
    static bool exportToChosenFile(QVLData& vault);
    // Asks where to write the CSV for other password managers (QVLExport_Managers)
    // and writes it; false when cancelled, for the vault file itself and when
    // the file cannot be written.
    static bool exportForManagersToChosenFile(QVLData& vault);
    // UTF-8 with byte-order mark into a new file readable by the user only.
    static bool writeTextFile(const QString& path, const QString& text);

protected:
    QVLData* vault() const { return m_vault; }

private:
    QString m_path;
    QVLData* m_vault;
};
