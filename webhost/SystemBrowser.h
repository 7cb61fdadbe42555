#pragma once

#include <QUrl>
#include <functional>

// Hands addresses to the system's default handler. Only web and mail
// addresses ever leave the program this way; anything else (file:, custom
// schemes, script addresses) is dropped. Tests install an observer in place of
// the system handler.
class SystemBrowser
{
public:
    // Links clicked in a page and OpenNewWin: http, https and mailto.
    static bool openLink(const QUrl& url);
    // A navigation refused inside a window: http and https only.
    static bool openWebPage(const QUrl& url);

    static bool isLinkAllowed(const QUrl& url);
    static bool isWebPage(const QUrl& url);

    // Replaces QDesktopServices::openUrl (an empty function restores it).
    static void setOpener(std::function<bool(const QUrl&)> opener);

private:
    static bool hand(const QUrl& url);
};
