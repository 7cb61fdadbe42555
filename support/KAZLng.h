#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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

    // Tells the user that no language file could be found (a title and a
    // text). The GUI layer installs a message box at start-up; without one
    // the text is only logged.
    using LoadFailureNotice = std::function<void(const QString& title, const QString& text)>;
    static void setLoadFailureNotice(LoadFailureNotice notice);

    static const QString kMarker;
    static const QString kLoadFailureText;

private:
    KAZLng();
    QString findLngFolder(const QString& id) const;
    static LoadFailureNotice& loadFailureNotice();

    QString m_data;
    QString m_filePath;
    QString m_languageId;
    QString m_lngDir;
    bool m_languageIdRead = false;
};
