#include "support/KAZInfoCollecter.h"

#include "support/SystemUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

KAZInfoCollecter& KAZInfoCollecter::instance()
{
    static KAZInfoCollecter collecter;
    return collecter;
}

KAZInfoCollecter::KAZInfoCollecter()
    : m_version(SystemUtils::GetFileVersion(QCoreApplication::applicationFilePath()))
    , m_network(new QNetworkAccessManager(this))
{
}

KAZInfoCollecter::~KAZInfoCollecter() = default;

QUrl KAZInfoCollecter::reportUrl(const QString& pageUrl, const QStringList& params, qint64 nowMs)
{
    QString text;
    for (const QString& param : params) {
        text += param + QLatin1Char('&');
    }
    text += QStringLiteral("app=") + QCoreApplication::applicationName() + QStringLiteral("&ver=")
        + QCoreApplication::applicationVersion() + QStringLiteral("&_=") + QString::number(nowMs);
    const QUrl url(pageUrl + QStringLiteral("?d=") + QString::fromLatin1(text.toLatin1().toBase64()));
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return QUrl();
    }
    return url;
}

void KAZInfoCollecter::send(const QString& pageUrl, const QStringList& params)
{
    const QUrl url = reportUrl(pageUrl, params, QDateTime::currentMSecsSinceEpoch());
    if (!url.isValid() || url.isEmpty()) {
        return;
    }
    QNetworkReply* reply = m_network->get(QNetworkRequest(url));
    // The answer is never read; let it go once it has arrived.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
