#pragma once

#include <QPoint>
#include <QString>

// The program's preferences and remembered values in the settings store, and
// the options text that the options page reads and writes. Every call opens
// the settings afresh; nothing is cached.
class AppOptions
{
public:
    // Start with the session ("1" by default).
    static bool startWithWindow();
    // Minutes away after which the main window locks (0 when unset).
    static int autoLockMinutes();
    static bool hideInMinisize();
    // The one-shot restart request: "1" means restart now.
    static QString needRestart();
    static void clearNeedRestart();
    static QString language();
    static QString lastLoginEmail();
    static void setLastLoginEmail(const QString& email);
    static bool isFirstUseAddImage();
    static void setFirstUseAddImageDone();
    static QString lastOpenLabelID();
    static void setLastOpenLabelID(const QString& id);
    // The main list's order: "title" (the default and what any other stored
    // text reads as), "changed" or "created". Other texts are not stored.
    static QString listSortOrder();
    // The generator page's remembered choices: a JSON object text with only
    // the known members of their types ("{}" when none are stored).
    static QString generatorOptions();
    static void setGeneratorOptions(const QString& options);
    static void setListSortOrder(const QString& order);
    static QPoint floatWinPos();
    static void setFloatWinPos(const QPoint& pos);

    // The options text for the given vault and language values:
    // {'startwithwindow':'%1','syncdrive':'%2','autolock':'%3','dbpath':'%4',
    //  'lng':'%5','autochecknewver':'%6','hideinminisize':'%7'}
    // Each value is escaped so that the text stays one script object literal.
    static QString optionsText(const QString& cloudDriveName, const QString& vaultPath, const QString& languageId);

    // Stores a JSON object of options. False (and nothing written) when the
    // text is not a JSON object. The sync drive name is handed to
    // setCloudDrive when it differs (ignoring case) from currentCloudDrive.
    struct Applied
    {
        bool ok = false;
        bool cloudDriveChanged = false;
        QString cloudDrive;
        bool restart = false;
    };
    static Applied applyOptions(const QString& json, const QString& currentCloudDrive);
};
