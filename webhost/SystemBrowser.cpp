#include "webhost/SystemBrowser.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> f;
    return f;
}

} // namespace

bool SystemBrowser::isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool SystemBrowser::isLinkAllowed(const QUrl& url)
{
    return isWebPage(url) || (url.isValid() && url.scheme().toLower() == QLatin1String("mailto"));
}

bool SystemBrowser::openLink(const QUrl& url)
{
    return isLinkAllowed(url) && hand(url);
}

bool SystemBrowser::openWebPage(const QUrl& url)
{
    return isWebPage(url) && hand(url);
}

void SystemBrowser::setOpener(std::function<bool(const QUrl&)> f)
{
    opener() = std::move(f);
}

bool SystemBrowser::hand(const QUrl& url)
{
    if (opener()) {
        return opener()(url);
    }
    return QDesktopServices::openUrl(url);
}
