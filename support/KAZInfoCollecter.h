#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;

// Fire-and-forget report requests to the product's web server. Nothing is
// sent while no web-server address is configured.
class KAZInfoCollecter : public QObject
{
    Q_OBJECT
public:
    static KAZInfoCollecter& instance();
    ~KAZInfoCollecter() override;

    void send(const QString& pageUrl, const QStringList& params);

    // The address a report would go to ("" page address gives an empty URL).
    static QUrl reportUrl(const QString& pageUrl, const QStringList& params, qint64 nowMs);

private:
    KAZInfoCollecter();

    QString m_version;
    QNetworkAccessManager* m_network = nullptr;
};
