#include "util/TestHome.h"

#include <QDir>

TestHome& TestHome::instance()
{
    static TestHome home;
    return home;
}

TestHome::TestHome()
{
    reset();
}

void TestHome::isolate()
{
    // Nobody answers a dialog in a test: an unanswered one counts as
    // cancelled instead of waiting forever, also when run outside CTest.
    qputenv("QUIVERLOCK_TEST", "1");
    instance();
}

QString TestHome::documents() const
{
    return m_dir.path() + QStringLiteral("/Documents");
}

void TestHome::reset()
{
    const QString root = m_dir.path();
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QStringList folders = { QStringLiteral("/config"), QStringLiteral("/data"), QStringLiteral("/cache"),
                                  QStringLiteral("/runtime"), QStringLiteral("/Documents") };
    for (const QString& f : folders) {
        QDir().mkpath(root + f);
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
}
