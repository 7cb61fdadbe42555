#pragma once

#include <QString>
#include <QStringList>

// The language files: "lng/<id>/language.lng" in the program's data folder
// (SystemUtils::GetProgramDataPath). Chooses the file once per run and answers
// text lookups by key.
class KAZLng
{
public:
    static KAZLng& instance();
    virtual ~KAZLng();

    QString getLngDir() const;
    QString getLngFilePath();
    QString getLanguageData();
    QString getLanguageID();
    QStringList getLngFileList() const;
    QString translate(const QString& key, const QString& defaultText);

    // Forgets the choices of this run (tests; a real run keeps them).
    void reset();
    // Reads the languages from another folder (tests); "" restores the default.
    void setLngDir(const QString& dir);

    static const QString kMarker;

private:
    KAZLng();
    QString findLngFolder(const QString& id) const;

    QString m_data;
    QString m_filePath;
    QString m_languageId;
    QString m_lngDir;
    bool m_languageIdRead = false;
};
