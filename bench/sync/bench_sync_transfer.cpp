// Upload and download of a ~3 MB file to the local S3 server through KAZOSS,
// side by side with curl moving the same file to the same server.
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "sync/Sha256Hasher.h"
#include "util/TestHome.h"
#include "util/TestS3.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

double mbPerSecond(qint64 bytes, double ms)
{
    return ms > 0 ? (bytes / (1024.0 * 1024.0)) / (ms / 1000.0) : 0.0;
}

bool runCurl(const QStringList& args)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    return curl.waitForFinished(60000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Settings of a throw-away home, never the user's.
    TestHome::isolate();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    if (!TestS3::useStore(QStringLiteral("s3"))) {
        out << "QUIVERLOCK_S3_ENDPOINT is not set. Start the local S3 server first:\n"
               "  node tests/sync/s3server/start.js \"$(mktemp -d)\" 4570 &\n"
               "  QUIVERLOCK_S3_ENDPOINT=http://127.0.0.1:4570 "
            << argv[0] << " [rounds] [bytes]\n";
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const qint64 size = argc > 2 ? std::max(1LL, QString::fromLocal8Bit(argv[2]).toLongLong()) : 3 * 1024 * 1024;

    const QDir home(TestHome::instance().path());
    const QString source = home.filePath(QStringLiteral("source.bin"));
    QByteArray content(int(size), Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(content.data()), int(size / 4));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != size) {
            out << "cannot write " << source << "\n";
            return 1;
        }
    }
    const QByteArray sha = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    const QString bucketUrl = TestS3::bucketUrl();

    KAZOSS client(QStringLiteral("en-US"));
    QVector<double> ourPut, ourGet, curlPut, curlGet;
    for (int i = 0; i < rounds; ++i) {
        const QString name = QStringLiteral("bench-%1").arg(i);
        const QString target = home.filePath(QStringLiteral("ours-%1.bin").arg(i));
        QElapsedTimer t;
        t.start();
        client.ClearUserMetaData();
        client.set_User_MetaData_KeyValue(QStringLiteral("x-oss-meta-lastcount"), QString::number(i));
        client.PutFileObjectToSvr(name, source);
        ourPut.append(t.nsecsElapsed() / 1e6);
        if (client.getOperResult() != 0) {
            out << "KAZOSS upload failed: " << client.getOperResult() << "\n";
            return 1;
        }
        MetaData meta;
        t.restart();
        client.GetFileObjectFromSvr(name, target, meta);
        ourGet.append(t.nsecsElapsed() / 1e6);
        if (client.getOperResult() != 0 || QFileInfo(target).size() != size) {
            out << "KAZOSS download failed: " << client.getOperResult() << "\n";
            return 1;
        }

        const QString curlName = QStringLiteral("curl-%1").arg(i);
        const QString curlTarget = home.filePath(QStringLiteral("curl-%1.bin").arg(i));
        t.restart();
        if (!runCurl({ QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-X"), QStringLiteral("PUT"),
                       QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                       QStringLiteral("-H"), QStringLiteral("x-amz-content-sha256: ") + QString::fromLatin1(sha),
                       QStringLiteral("-H"), QStringLiteral("x-amz-meta-lastcount: %1").arg(i),
                       QStringLiteral("--data-binary"), QLatin1Char('@') + source, bucketUrl + curlName })) {
            out << "curl upload failed\n";
            return 1;
        }
        curlPut.append(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!runCurl({ QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-o"), curlTarget,
                       bucketUrl + curlName })) {
            out << "curl download failed\n";
            return 1;
        }
        curlGet.append(t.nsecsElapsed() / 1e6);
    }

    auto row = [&](const char* what, const QVector<double>& ours, const QVector<double>& theirs) {
        const double o = median(ours);
        const double c = median(theirs);
        const double ratio = mbPerSecond(size, o) / std::max(1e-9, mbPerSecond(size, c));
        out << QString::asprintf("%-9s %9.1f ms %8.1f MB/s | curl %9.1f ms %8.1f MB/s | %5.0f%% of curl%s\n", what, o,
                                 mbPerSecond(size, o), c, mbPerSecond(size, c), ratio * 100.0,
                                 ratio >= 0.8 ? "" : "  (below the 80% aim)");
    };
    out << QString::asprintf("%lld bytes, median of %d rounds, body hash by %s\n", size, rounds,
                             Sha256Hasher::systemLibraryAvailable() ? "system libcrypto" : "Qt");
    row("upload", ourPut, curlPut);
    row("download", ourGet, curlGet);
    return 0;
}
