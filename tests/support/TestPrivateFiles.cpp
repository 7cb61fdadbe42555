// Private files and folders under a permissive umask (022), and the private
// runtime folder for the lock and the hand-over socket. Real files only.
#include "support/PrivateFiles.h"
#include "support/PrivateSaveFile.h"
#include "support/SingleInstance.h"
#include "support/SystemUtils.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

int mode(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void foldersAreUserOnly();
    void writtenFilesAreUserOnly_data();
    void writtenFilesAreUserOnly();
    void unfinishedSaveLeavesTargetAlone();
    void nonRegularFilesAreRefused();
    void sameFileThroughLinks();
    void runtimeFolderIsPrivate_data();
    void runtimeFolderIsPrivate();

private:
    mode_t m_oldUmask = 0;
    QTemporaryDir m_dir;
};

void TestPrivateFiles::initTestCase()
{
    m_oldUmask = ::umask(022);
}

void TestPrivateFiles::cleanupTestCase()
{
    ::umask(m_oldUmask);
}

void TestPrivateFiles::foldersAreUserOnly()
{
    const QString top = m_dir.filePath(QStringLiteral("a"));
    QVERIFY(PrivateFiles::makeFolder(top + QStringLiteral("/b/c")));
    QCOMPARE(mode(top), 0700);
    QCOMPARE(mode(top + QStringLiteral("/b")), 0700);
    QCOMPARE(mode(top + QStringLiteral("/b/c")), 0700);

    // A folder that exists keeps its mode (it may be the user's choice).
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(mode(shared), 0755);
    QVERIFY(PrivateFiles::makeFolder(shared + QStringLiteral("/inner")));
    QCOMPARE(mode(shared), 0755);
    QCOMPARE(mode(shared + QStringLiteral("/inner")), 0700);

    // The program's data folders go through the same place.
    SystemUtils::EnsurePath(m_dir.filePath(QStringLiteral("data/3kaz/Quiverlock")));
    QCOMPARE(mode(m_dir.filePath(QStringLiteral("data"))), 0700);
    QCOMPARE(mode(m_dir.filePath(QStringLiteral("data/3kaz/Quiverlock"))), 0700);

    // A file in the way is no folder.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain")), "x"));
    QVERIFY(!PrivateFiles::makeFolder(m_dir.filePath(QStringLiteral("plain/sub"))));
}

void TestPrivateFiles::writtenFilesAreUserOnly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("existingMode"); // -1: no file there before
    QTest::newRow("write, new") << "write" << -1;
    QTest::newRow("write over a 0644 file") << "write" << 0644;
    QTest::newRow("save file, new") << "save" << -1;
    QTest::newRow("save file over a 0666 file") << "save" << 0666;
    QTest::newRow("replace a 0644 file") << "replace" << 0644;
    QTest::newRow("empty file for a library") << "create" << -1;
}

void TestPrivateFiles::writtenFilesAreUserOnly()
{
    QFETCH(QString, how);
    QFETCH(int, existingMode);
    const QString target = m_dir.filePath(QStringLiteral("file-") + QString::fromLatin1(QTest::currentDataTag()));
    if (existingMode >= 0) {
        QVERIFY(writeFile(target, "old"));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existingMode)) == 0);
    }
    const QByteArray content = "secret content";
    if (how == QLatin1String("write")) {
        QVERIFY(PrivateFiles::writeFile(target, content));
    } else if (how == QLatin1String("save")) {
        PrivateSaveFile file(target);
        QVERIFY(file.open());
        QVERIFY(file.write(content.left(6)));
        QVERIFY(file.write(content.mid(6)));
        QVERIFY(file.commit());
    } else if (how == QLatin1String("replace")) {
        const QString temp = target + QStringLiteral(".new");
        QVERIFY(writeFile(temp, content)); // 0644 under this umask
        QCOMPARE(mode(temp), 0644);
        QVERIFY(PrivateFiles::replaceFile(temp, target));
        QVERIFY(!QFileInfo::exists(temp));
    } else {
        QVERIFY(PrivateFiles::createFile(target));
        QCOMPARE(mode(target), 0600);
        QVERIFY(writeFile(target, content));
    }
    QCOMPARE(fileBytes(target), content);
    QCOMPARE(mode(target), 0600);
    // Nothing left beside it.
    const QStringList left = QDir(m_dir.path()).entryList({ QFileInfo(target).fileName() + QStringLiteral(".*") });
    QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
}

void TestPrivateFiles::unfinishedSaveLeavesTargetAlone()
{
    const QString target = m_dir.filePath(QStringLiteral("kept"));
    QVERIFY(writeFile(target, "old"));
    {
        PrivateSaveFile file(target);
        QVERIFY(file.open());
        QVERIFY(file.write("half of the new"));
    } // dropped without commit
    QCOMPARE(fileBytes(target), QByteArray("old"));
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("kept*") }), QStringList { QStringLiteral("kept") });

    // Nothing written into a folder's place, nor renamed over one.
    const QString folder = m_dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!PrivateFiles::writeFile(folder, "x"));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestPrivateFiles::nonRegularFilesAreRefused()
{
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString link = m_dir.filePath(QStringLiteral("link-to-fifo"));
    QVERIFY(QFile::link(fifo, link));

    // A FIFO with no writer would block an ordinary open for ever.
    QElapsedTimer clock;
    clock.start();
    QFile file;
    QCOMPARE(PrivateFiles::openForReading(file, fifo), PrivateFiles::OpenResult::NotRegular);
    QCOMPARE(PrivateFiles::openForReading(file, link), PrivateFiles::OpenResult::NotRegular);
    QCOMPARE(PrivateFiles::openForReading(file, m_dir.path()), PrivateFiles::OpenResult::NotRegular);
    QCOMPARE(PrivateFiles::openForReading(file, QStringLiteral("/dev/zero")), PrivateFiles::OpenResult::NotRegular);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!file.isOpen());
    QCOMPARE(PrivateFiles::openForReading(file, m_dir.filePath(QStringLiteral("missing"))),
             PrivateFiles::OpenResult::Missing);

    const QString regular = m_dir.filePath(QStringLiteral("regular"));
    QVERIFY(writeFile(regular, "text"));
    QFile good;
    QCOMPARE(PrivateFiles::openForReading(good, regular), PrivateFiles::OpenResult::Opened);
    QCOMPARE(good.readAll(), QByteArray("text"));

    // A copy of a FIFO is refused, not waited for.
    QVERIFY(!PrivateFiles::replaceFile(fifo, m_dir.filePath(QStringLiteral("target"))));
}

void TestPrivateFiles::sameFileThroughLinks()
{
    const QString file = m_dir.filePath(QStringLiteral("vault.qvld"));
    QVERIFY(writeFile(file, "v"));
    const QString soft = m_dir.filePath(QStringLiteral("soft"));
    const QString hard = m_dir.filePath(QStringLiteral("hard"));
    QVERIFY(QFile::link(file, soft));
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()) == 0);
    QVERIFY(PrivateFiles::isSameFile(file, file));
    QVERIFY(PrivateFiles::isSameFile(soft, file));
    QVERIFY(PrivateFiles::isSameFile(hard, file));
    QVERIFY(PrivateFiles::isSameFile(m_dir.path() + QStringLiteral("/./vault.qvld"), file));
    QVERIFY(!PrivateFiles::isSameFile(m_dir.filePath(QStringLiteral("other")), file));
}

void TestPrivateFiles::runtimeFolderIsPrivate_data()
{
    QTest::addColumn<int>("runtimeMode"); // -1: XDG_RUNTIME_DIR unset
    QTest::addColumn<bool>("usesRuntime");
    QTest::newRow("private runtime folder") << 0700 << true;
    QTest::newRow("runtime folder others can write") << 0777 << false;
    QTest::newRow("runtime folder others can read") << 0755 << false;
    QTest::newRow("no runtime folder") << -1 << false;
}

void TestPrivateFiles::runtimeFolderIsPrivate()
{
    QFETCH(int, runtimeMode);
    QFETCH(bool, usesRuntime);
    TestHome::instance().reset();
    const QString runtime = TestHome::instance().path() + QStringLiteral("/runtime");
    if (runtimeMode < 0) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)) == 0);
    }

    const QString folder = SystemUtils::GetRuntimePath();
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    if (usesRuntime) {
        QCOMPARE(folder, runtime + QLatin1Char('/'));
    } else {
        // Never a shared folder: one of the program's own under the home folder.
        QVERIFY2(folder.startsWith(TestHome::instance().path() + QLatin1Char('/')), qPrintable(folder));
        QVERIFY(folder != runtime + QLatin1Char('/'));
        QCOMPARE(mode(folder.chopped(1)), 0700);
        // Loosened by someone, it is closed again before use.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QCOMPARE(SystemUtils::GetRuntimePath(), folder);
        QCOMPARE(mode(folder.chopped(1)), 0700);
    }
    QVERIFY(!folder.startsWith(QDir::tempPath() + QLatin1Char('/')) || folder.startsWith(TestHome::instance().path()));

    // The lock lives there; a planted lock in /tmp stops nothing.
    const QString planted = QDir::tempPath() + QStringLiteral("/quiverlock-test-planted.lock");
    QVERIFY(writeFile(planted, "99999\nquiverlock\nhost\n"));
    SingleInstance first(QStringLiteral("quiverlock-test-planted"));
    QVERIFY(first.tryAcquire());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("quiverlock-test-planted.lock")));
    SingleInstance second(QStringLiteral("quiverlock-test-planted"));
    QVERIFY(!second.tryAcquire());
    QFile::remove(planted);
    TestHome::instance().reset();
}

QUIVERLOCK_TEST_CORE_MAIN(TestPrivateFiles)
#include "TestPrivateFiles.moc"
