#include "support/AppSettings.h"
#include "support/KAZLog.h"
#include "support/SettingsKeys.h"
#include "util/TestHome.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

class TestKAZLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void levels_data();
    void levels();
    void lineFormat();
    void folderRules_data();
    void folderRules();
    void setLogPathMovesTheFile();
    void longTextsAreCut();

private:
    void configure(const QString& level, const QString& path = QString());
    QStringList lines() const;
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    QString exeName() const { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }
    QString appData() const { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
};

void TestKAZLog::init()
{
    TestHome::instance().reset();
}

void TestKAZLog::configure(const QString& level, const QString& path)
{
    auto maker = AppSettings::openMaker();
    maker->clear();
    if (!level.isNull()) {
        maker->setValue(SettingsKeys::logLevel(exeName()), level);
    }
    if (!path.isNull()) {
        maker->setValue(SettingsKeys::logPath(exeName()), path);
    }
    maker->sync();
    KAZLog::instance().reconfigure();
}

QStringList TestKAZLog::lines() const
{
    QFile f(QString::fromLocal8Bit(KAZLog::instance().filePath()));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestKAZLog::levels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("no value") << QString() << QStringList();
    QTest::newRow("zero") << "0" << QStringList();
    QTest::newRow("not a number") << "abc" << QStringList();
    QTest::newRow("errors") << "1" << QStringList { "[ERROR]" };
    QTest::newRow("information") << "2" << QStringList { "[ERROR]", "[INFO ]" };
    QTest::newRow("debug") << "3" << QStringList { "[ERROR]", "[INFO ]", "[DEBUG]" };
}

void TestKAZLog::levels()
{
    QFETCH(QString, level);
    QFETCH(QStringList, tags);
    configure(level);
    KAZLog& log = KAZLog::instance();
    log.error("F::e", 1, "e");
    log.info("F::i", 2, "i");
    log.debug("F::d", 3, "d");
    const QStringList written = lines();
    QCOMPARE(written.size(), tags.size());
    for (int i = 0; i < tags.size(); ++i) {
        QVERIFY2(written.at(i).contains(tags.at(i)), qPrintable(written.at(i)));
    }
}

void TestKAZLog::lineFormat()
{
    configure(QStringLiteral("3"));
    KAZ_LOG_DEBUG("Init QVL Data.");
    KAZ_LOG_DEBUG("second");
    const QStringList written = lines();
    QCOMPARE(written.size(), 2);
    const QRegularExpression re(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\t\\[DEBUG\\]-\\[TestKAZLog::lineFormat\\]-\\[\\d+\\]:\\tInit QVL "
        "Data\\.$"));
    QVERIFY2(re.match(written.first()).hasMatch(), qPrintable(written.first()));
    QVERIFY(written.at(1).endsWith(QStringLiteral("\tsecond")));
    QVERIFY(KAZLog::instance().filePath().endsWith((today() + QStringLiteral(".log")).toLocal8Bit()));

    KAZLog::instance().write("%s=%d", "F::w", "[INFO ]", 7, "n", 42);
    QVERIFY(lines().last().endsWith(QStringLiteral("[INFO ]-[F::w]-[7]:\tn=42")));
}

void TestKAZLog::folderRules_data()
{
    QTest::addColumn<QString>("pathValue");
    QTest::addColumn<QString>("expectedFolder"); // below the data folder unless absolute
    QTest::newRow("default") << QString() << "/3kaz/%1_log/";
    QTest::newRow("relative with separator") << "mylogs/"
                                             << "/mylogs/";
    QTest::newRow("relative without separator") << "mylogs"
                                                << "/mylogs";
    QTest::newRow("absolute") << "@abs/"
                              << "@abs/";
}

void TestKAZLog::folderRules()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, expectedFolder);
    const QString abs = TestHome::instance().path() + QStringLiteral("/logs");
    pathValue.replace(QStringLiteral("@abs"), abs);
    configure(QStringLiteral("3"), pathValue);
    QString expected = expectedFolder.contains(QLatin1Char('@'))
        ? expectedFolder.replace(QStringLiteral("@abs"), abs)
        : appData() + expectedFolder.replace(QStringLiteral("%1"), exeName());
    QCOMPARE(QString::fromLocal8Bit(KAZLog::instance().filePath()), expected + today() + QStringLiteral(".log"));
    KAZ_LOG_ERROR("x");
    QCOMPARE(lines().size(), 1);
}

void TestKAZLog::setLogPathMovesTheFile()
{
    configure(QStringLiteral("3"));
    const QString before = QFileInfo(QString::fromLocal8Bit(KAZLog::instance().filePath())).absolutePath();
    QVERIFY(QFileInfo(before).isDir());
    const QString target = TestHome::instance().documents() + QStringLiteral("/log/");
    // The log may hold names and addresses: its folder and file are the
    // user's only, whatever the umask.
    const mode_t oldMask = ::umask(022);
    KAZLog::instance().setLogPath(target.toLocal8Bit().constData());
    QVERIFY(!QFileInfo::exists(before)); // the empty folder went
    QVERIFY(QFileInfo(target).isDir());
    KAZ_LOG_DEBUG("moved");
    ::umask(oldMask);
    const auto mode = [](const QString& path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    QCOMPARE(mode(target), 0700);
    QCOMPARE(mode(QString::fromLocal8Bit(KAZLog::instance().filePath())), 0600);
    QCOMPARE(QString::fromLocal8Bit(KAZLog::instance().filePath()), target + today() + QStringLiteral(".log"));
    QCOMPARE(lines().size(), 1);

    // Level 0 still makes the folder, but never writes.
    configure(QStringLiteral("0"));
    const QString quiet = TestHome::instance().path() + QStringLiteral("/quiet/");
    KAZLog::instance().setLogPath(quiet.toLocal8Bit().constData());
    QVERIFY(QFileInfo(quiet).isDir());
    KAZLog::instance().error("F", 1, "never");
    QVERIFY(lines().isEmpty());
}

void TestKAZLog::longTextsAreCut()
{
    configure(QStringLiteral("3"));
    const QByteArray longName(4000, 'f');
    const QByteArray longMessage(5000, 'm');
    KAZLog::instance().debug(longName.constData(), 1, "short");
    KAZLog::instance().write("%s", "F", "[DEBUG]", 2, longMessage.constData());
    const QStringList written = lines();
    QCOMPARE(written.size(), 2);
    QVERIFY(written.at(0).size() < KAZLog::kTagBufferSize + 64);
    QVERIFY(written.at(1).size() < KAZLog::kMessageBufferSize + KAZLog::kTagBufferSize);
}

QUIVERLOCK_TEST_CORE_MAIN(TestKAZLog)
#include "TestKAZLog.moc"
