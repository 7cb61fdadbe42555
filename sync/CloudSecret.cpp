#include "sync/CloudSecret.h"

#include "support/KAZLog.h"

#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace CloudSecret {

namespace {

QByteArray readKeychain()
{
    // The job deletes itself when it ends, so one that outlives the wait
    // below does no harm.
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeychainService));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(kKeychainKey));

    QEventLoop loop;
    bool finished = false;
    QByteArray secret;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        if (j->error() == QKeychain::NoError) {
            secret = static_cast<QKeychain::ReadPasswordJob*>(j)->textData().toUtf8();
        }
        loop.quit();
    });
    QTimer::singleShot(kKeychainTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (secret.isEmpty()) {
        KAZ_LOG_DEBUG(finished ? "keychain has no cloud secret" : "keychain did not answer");
    }
    return secret;
}

} // namespace

QByteArray read()
{
    const QByteArray fromEnvironment = qgetenv(kEnvironmentVariable);
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return readKeychain();
}

} // namespace CloudSecret
