#include "support/AppConstants.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace SystemUtils;

class TestSystemUtils : public QObject
{
    Q_OBJECT
private slots:
    void qrcUrl_data();
    void qrcUrl();
    void commandSwitch_data();
    void commandSwitch();
    void commandLineValue_data();
    void commandLineValue();
    void base64_data();
    void base64();
    void fromBase64Utf8KeepsZero();
    void md5_data();
    void md5();
    void fileMd5();
    void fileVersion();
    void dataFolders();
    void dataFolderWithBackslash();
    void localeName_data();
    void localeName();
    void autoRun();
    void restartFlag();
};

void TestSystemUtils::qrcUrl_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "floatdlg.html"
                           << "qrc:/App/floatdlg.html";
    QTest::newRow("fragment") << "syncdlg.html#restart=false"
                              << "qrc:/App/syncdlg.html#restart=false";
    QTest::newRow("query") << "login.html?x=1#face=login"
                           << "qrc:/App/login.html?x=1#face=login";
}

void TestSystemUtils::qrcUrl()
{
    QFETCH(QString, page);
    QFETCH(QString, url);
    QCOMPARE(GetQrcUrl(page), url);
}

void TestSystemUtils::commandSwitch_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hit");
    QTest::newRow("lower") << QStringList { "prog", "/autorun" } << true;
    QTest::newRow("mixed") << QStringList { "prog", "/AutoRun" } << true;
    QTest::newRow("inside a longer text") << QStringList { "prog", "x/AUTORUNy" } << true;
    QTest::newRow("path with switch") << QStringList { "/x/AUTORUN/prog" } << true;
    QTest::newRow("absent") << QStringList { "prog", "/lng=en" } << false;
}

void TestSystemUtils::commandSwitch()
{
    QFETCH(QStringList, args);
    QFETCH(bool, hit);
    QCOMPARE(HasCommandSwitch(args, QStringLiteral("/AUTORUN")), hit);
}

void TestSystemUtils::commandLineValue_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("value");
    QTest::newRow("key in capitals") << QStringList { "prog", "/LNG=en" } << "en";
    QTest::newRow("second = dropped") << QStringList { "prog", "/lng=en=x" } << "en";
    QTest::newRow("first match wins") << QStringList { "prog", "/lng=de", "/lng=fr" } << "de";
    QTest::newRow("program path skipped") << QStringList { "/lng=zz", "/x" } << "";
    QTest::newRow("no value") << QStringList { "prog", "/lng" } << "";
    QTest::newRow("other key") << QStringList { "prog", "/lcn=zh-CN" } << "";
}

void TestSystemUtils::commandLineValue()
{
    QFETCH(QStringList, args);
    QFETCH(QString, value);
    QCOMPARE(GetCommandLineValue(args, QStringLiteral("/lng")), value);
}

void TestSystemUtils::base64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utf8Base64");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ascii") << "hello"
                           << "aGVsbG8=";
    QTest::newRow("chinese") << QString::fromUtf8("密码") << "5a+G56CB";
    QTest::newRow("quote and slash") << "a\"b\\c"
                                     << "YSJiXGM=";
}

void TestSystemUtils::base64()
{
    QFETCH(QString, text);
    QFETCH(QString, utf8Base64);
    QCOMPARE(ToBase64Utf8(text), utf8Base64);
    QCOMPARE(FromBase64Utf8(utf8Base64), text);
    QCOMPARE(Base64DecodeBytes(Base64EncodeBytes(text.toUtf8()).toLatin1()), text.toUtf8());
    QCOMPARE(Base64EncodeText(QStringLiteral("hello")), QStringLiteral("aGVsbG8="));
}

void TestSystemUtils::fromBase64Utf8KeepsZero()
{
    const QString withZero = QStringLiteral("ab") + QChar(0) + QStringLiteral("c\u00e9");
    QCOMPARE(FromBase64Utf8(ToBase64Utf8(withZero)), withZero);
    QCOMPARE(FromBase64Utf8(ToBase64Utf8(withZero)).size(), 5);
    QCOMPARE(FromBase64Utf8(QVariant()), QString());
}

void TestSystemUtils::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("md5");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("abc") << "abc"
                         << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("utf8") << QString::fromUtf8("é") << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
}

void TestSystemUtils::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, md5);
    QCOMPARE(Md5Hex(text), md5);
    QCOMPARE(Md5HexBytes(text.toUtf8()), md5);
}

void TestSystemUtils::fileMd5()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QCOMPARE(FileMd5(path), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(FileMd5(path), QString());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    QCOMPARE(FileMd5(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

void TestSystemUtils::fileVersion()
{
    const QString version = GetFileVersion(QCoreApplication::applicationFilePath());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(GetFileVersion(f.fileName()), QString());
    QCOMPARE(GetFileVersion(dir.filePath(QStringLiteral("missing"))), QString());
}

void TestSystemUtils::dataFolders()
{
    const QString docs = GetDocumentsDataPath();
    QCOMPARE(docs, TestHome::instance().documents() + QStringLiteral("/3kaz/Quiverlock/"));
    QVERIFY(QFileInfo(docs).isDir());
    const QString data = GetAppDataPath();
    QVERIFY(data.endsWith(QStringLiteral("/3kaz/Quiverlock/")));
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(data.startsWith(TestHome::instance().path()));
}

void TestSystemUtils::dataFolderWithBackslash()
{
    // On this platform a backslash is part of a folder's name, not a separator.
    const QString base = TestHome::instance().path() + QStringLiteral("/back\\slash");
    QVERIFY(QDir().mkpath(base));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    const QString data = GetAppDataPath();
    qputenv("XDG_DATA_HOME", oldData);
    QCOMPARE(data, base + QStringLiteral("/3kaz/Quiverlock/"));
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(!QFileInfo::exists(TestHome::instance().path() + QStringLiteral("/back/slash")));
}

void TestSystemUtils::localeName_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("C or POSIX") << int(QLocale::C) << "en-US";
    QTest::newRow("Chinese") << int(QLocale::Chinese) << "zh-CN";
    QTest::newRow("German") << int(QLocale::German) << "de-DE";
}

void TestSystemUtils::localeName()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QCOMPARE(GetLocaleName(language), name);
}

void TestSystemUtils::autoRun()
{
    const QString entry = AutoRunEntryPath(QStringLiteral("Quiverlock"));
    SetAutoRun(false, QStringLiteral("Quiverlock"));
    QVERIFY(!QFile::exists(entry));
    SetAutoRun(true, QStringLiteral("Quiverlock"));
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()));
    // The desktop shows the installed icon beside the entry.
    QVERIFY(text.contains(QStringLiteral("\nIcon=") + AppConstants::kAppId + QLatin1Char('\n')));
    SetAutoRun(false, QStringLiteral("Quiverlock"));
    QVERIFY(!QFile::exists(entry));
}

void TestSystemUtils::restartFlag()
{
    QVERIFY(!IsRestartFlagSet());
    SetRestartFlag(true);
    QVERIFY(IsRestartFlagSet());
    SetRestartFlag(false);
    QVERIFY(!IsRestartFlagSet());
}

QUIVERLOCK_TEST_CORE_MAIN(TestSystemUtils)
#include "TestSystemUtils.moc"
