#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/CrashRecod.h"
#include "support/KAZInfoCollecter.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"

#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A loopback web server that records the request lines it receives.
class RequestRecorder : public QObject
{
    Q_OBJECT
public:
    RequestRecorder()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray line = s->readLine().trimmed();
                    if (!line.isEmpty()) {
                        requests << QString::fromLatin1(line);
                    }
                    s->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    QStringList requests;

private:
    QTcpServer m_server;
};

class TestReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void reportText();
    void nothingLeavesWithoutServer();
    void usageReportReachesServer();
    void crashReportOnlyAfterUncleanEnd();

private:
    static QString payload(const QString& requestLine);
};

void TestReports::init()
{
    TestHome::instance().reset();
    QCoreApplication::setApplicationName(QStringLiteral("Quiverlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
}

QString TestReports::payload(const QString& requestLine)
{
    const QString target = requestLine.section(QLatin1Char(' '), 1, 1);
    const QString d = QUrlQuery(QUrl(target)).queryItemValue(QStringLiteral("d"), QUrl::FullyDecoded);
    return QString::fromLatin1(QByteArray::fromBase64(d.toLatin1()));
}

void TestReports::reportText()
{
    const QUrl url
        = KAZInfoCollecter::reportUrl(QStringLiteral("http://h/ic.html"), { QStringLiteral("P1=active") }, 1234);
    QVERIFY(url.toString().startsWith(QStringLiteral("http://h/ic.html?d=")));
    QCOMPARE(QString::fromLatin1(QByteArray::fromBase64(QUrlQuery(url).queryItemValue(QStringLiteral("d")).toLatin1())),
             QStringLiteral("P1=active&app=Quiverlock&ver=1.0.0.0&_=1234"));
    // A page text is sent unchanged before the program's parts.
    const QUrl page = KAZInfoCollecter::reportUrl(QStringLiteral("http://h/ic.html"), { QStringLiteral("a=1&b=2") }, 5);
    QCOMPARE(
        QString::fromLatin1(QByteArray::fromBase64(QUrlQuery(page).queryItemValue(QStringLiteral("d")).toLatin1())),
        QStringLiteral("a=1&b=2&app=Quiverlock&ver=1.0.0.0&_=5"));
}

void TestReports::nothingLeavesWithoutServer()
{
    QVERIFY(AppSettings::webServerBase().isEmpty());
    QVERIFY(AppSettings::webServerPage(AppConstants::kUsageReportPage).isEmpty());
    QVERIFY(KAZInfoCollecter::reportUrl(QString(), {}, 1).isEmpty());
    QVERIFY(KAZInfoCollecter::reportUrl(QStringLiteral("ic.html"), {}, 1).isEmpty());
}

void TestReports::usageReportReachesServer()
{
    RequestRecorder server;
    AppSettings::setValue(SettingsKeys::kWebServerBase, server.base());
    KAZInfoCollecter::instance().send(AppSettings::webServerPage(AppConstants::kUsageReportPage),
                                      { QStringLiteral("P1=active") });
    QTRY_COMPARE(server.requests.size(), 1);
    QVERIFY(server.requests.first().startsWith(QStringLiteral("GET /ic.html?d=")));
    QVERIFY(payload(server.requests.first()).startsWith(QStringLiteral("P1=active&app=Quiverlock&ver=1.0.0.0&_=")));
}

void TestReports::crashReportOnlyAfterUncleanEnd()
{
    RequestRecorder server;
    AppSettings::setValue(SettingsKeys::kWebServerBase, server.base());
    const QString url = AppSettings::webServerPage(AppConstants::kCrashReportPage);
    // Start, clean end, start: nothing is reported.
    {
        CrashRecod run(AppConstants::kSettingsPath, url);
    }
    {
        CrashRecod run(AppConstants::kSettingsPath, url);
    }
    QCOMPARE(AppSettings::value(QStringLiteral("crashtimes")).toString(), QStringLiteral("0"));
    // The run ends without its destructor (a killed process); the next start reports once.
    alignas(CrashRecod) static unsigned char killedRun[sizeof(CrashRecod)];
    new (killedRun) CrashRecod(AppConstants::kSettingsPath, url);
    CrashRecod third(AppConstants::kSettingsPath, url);
    // A marker request after the reports: once it is in, every report is.
    KAZInfoCollecter::instance().send(server.base() + QStringLiteral("marker"), {});
    QTRY_VERIFY(server.requests.filter(QStringLiteral("/marker")).size() == 1);
    const QStringList crashes = server.requests.filter(QStringLiteral("GET /cr.html?d="));
    QCOMPARE(crashes.size(), 1);
    QVERIFY(payload(crashes.first())
                .startsWith(QStringLiteral("P1=crash&P2=%1&P3=1&app=Quiverlock")
                                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
}

QUIVERLOCK_TEST_CORE_MAIN(TestReports)
#include "TestReports.moc"
