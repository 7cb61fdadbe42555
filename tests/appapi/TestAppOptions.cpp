#include "appapi/AppOptions.h"
#include "appapi/XPageOpera.h"
#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"
#include "vault/QVLData.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

class TestAppOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshOptions();
    void partialSetOptions();
    void restartFlag_data();
    void restartFlag();
    void invalidInputWritesNothing_data();
    void invalidInputWritesNothing();
    void nonNumbersReadAsZero();
    void optionsTextStaysOneLiteral_data();
    void optionsTextStaysOneLiteral();
    void syncDriveComparedIgnoringCase_data();
    void syncDriveComparedIgnoringCase();
    void rememberedValues();
    void preferencesForTheWindows();

private:
    QVariantMap evaluate(const QString& literal);
};

void TestAppOptions::init()
{
    AppSettings::open()->clear();
    SystemUtils::SetRestartFlag(false);
}

QVariantMap TestAppOptions::evaluate(const QString& literal)
{
    QWebPage page;
    return page.mainFrame()->evaluateJavaScript(QStringLiteral("(") + literal + QStringLiteral(")")).toMap();
}

void TestAppOptions::freshOptions()
{
    XPageOpera op;
    const QString lng = KAZLng::instance().getLanguageID();
    QVERIFY(!lng.isEmpty());
    QCOMPARE(op.getOptions(),
             QStringLiteral("{'startwithwindow':'1','syncdrive':'','autolock':'-1','dbpath':'%2',"
                            "'lng':'%1','autochecknewver':'1','hideinminisize':'1'}")
                 .arg(lng, QVLData::instance().dataFilePath()));
}

void TestAppOptions::partialSetOptions()
{
    XPageOpera op;
    QSignalSpy changed(&op, &XPageOpera::onOptioinsChanged);
    op.setOptions(QStringLiteral("{\"startwithwindow\":1}"));
    QCOMPARE(changed.count(), 1);
    auto settings = AppSettings::open();
    QCOMPARE(settings->value(QStringLiteral("StartWithWindow")).toString(), QStringLiteral("1"));
    for (const char* key : { "AutoLock", "AutoCheckNewVer", "Lng", "NeedRestart", "HideInMinisize" }) {
        QVERIFY2(settings->contains(QLatin1String(key)), key);
        QCOMPARE(settings->value(QLatin1String(key)).toString(), QString());
    }
    const QVariantMap options = evaluate(op.getOptions());
    QCOMPARE(options.value(QStringLiteral("startwithwindow")).toString(), QStringLiteral("1"));
    QCOMPARE(options.value(QStringLiteral("autolock")).toString(), QStringLiteral("0"));
    QCOMPARE(options.value(QStringLiteral("autochecknewver")).toString(), QStringLiteral("0"));
    QCOMPARE(options.value(QStringLiteral("hideinminisize")).toString(), QStringLiteral("0"));
    QVERIFY(!op.AppIsQuitting());

    // A full set from the options page.
    op.setOptions(QStringLiteral("{\"startwithwindow\":\"0\",\"autolock\":\"15\",\"autochecknewver\":false,"
                                 "\"lng\":\"zh-CN\",\"needrestart\":\"0\",\"hideinminisize\":\"1\","
                                 "\"syncdrive\":\"aliyuncs\",\"dbpath\":\"ignored\"}"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(AppSettings::value(QStringLiteral("AutoLock")).toString(), QStringLiteral("15"));
    QCOMPARE(AppSettings::value(QStringLiteral("AutoCheckNewVer")).toString(), QStringLiteral("false"));
    QCOMPARE(AppSettings::value(QStringLiteral("Lng")).toString(), QStringLiteral("zh-CN"));
    QCOMPARE(AppOptions::autoLockMinutes(), 15);
    QVERIFY(!AppOptions::startWithWindow());
    QVERIFY(AppOptions::hideInMinisize());
}

void TestAppOptions::restartFlag_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("stored");
    QTest::newRow("text 1") << "{\"needrestart\":\"1\"}" << true << "1";
    QTest::newRow("number 1") << "{\"needrestart\":1}" << true << "1";
    QTest::newRow("text 0") << "{\"needrestart\":\"0\"}" << false << "0";
    QTest::newRow("true is not 1") << "{\"needrestart\":true}" << false << "true";
    QTest::newRow(" 1 is not 1") << "{\"needrestart\":\" 1\"}" << false << " 1";
    QTest::newRow("missing") << "{}" << false << "";
}

void TestAppOptions::restartFlag()
{
    QFETCH(QString, json);
    QFETCH(bool, restart);
    QFETCH(QString, stored);
    SystemUtils::SetRestartFlag(!restart);
    XPageOpera op;
    op.setOptions(json);
    QCOMPARE(op.AppIsQuitting(), restart);
    QCOMPARE(SystemUtils::IsRestartFlagSet(), restart);
    QCOMPARE(AppOptions::needRestart(), stored);
}

void TestAppOptions::invalidInputWritesNothing_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("not JSON") << "startwithwindow=1";
    QTest::newRow("cut short") << "{\"startwithwindow\":\"0\"";
    QTest::newRow("single quotes") << "{'startwithwindow':'0'}";
    QTest::newRow("an array") << "[\"startwithwindow\", 0]";
    QTest::newRow("empty") << "";
}

void TestAppOptions::invalidInputWritesNothing()
{
    QFETCH(QString, json);
    AppSettings::setValue(SettingsKeys::kStartWithWindow, QStringLiteral("1"));
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("5"));
    SystemUtils::SetRestartFlag(true);
    XPageOpera op;
    QSignalSpy changed(&op, &XPageOpera::onOptioinsChanged);
    op.setOptions(json);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(AppSettings::value(QStringLiteral("StartWithWindow")).toString(), QStringLiteral("1"));
    QCOMPARE(AppSettings::value(QStringLiteral("AutoLock")).toString(), QStringLiteral("5"));
    QVERIFY(!AppSettings::open()->contains(QStringLiteral("NeedRestart")));
    QVERIFY(SystemUtils::IsRestartFlagSet());
}

void TestAppOptions::nonNumbersReadAsZero()
{
    AppSettings::setValue(SettingsKeys::kStartWithWindow, QStringLiteral("yes"));
    AppSettings::setValue(SettingsKeys::kAutoLock, QStringLiteral("ten"));
    const QVariantMap options = evaluate(AppOptions::optionsText(QString(), QString(), QStringLiteral("en")));
    QCOMPARE(options.value(QStringLiteral("startwithwindow")).toString(), QStringLiteral("0"));
    QCOMPARE(options.value(QStringLiteral("autolock")).toString(), QStringLiteral("0"));
    QCOMPARE(AppOptions::autoLockMinutes(), 0);
}

void TestAppOptions::optionsTextStaysOneLiteral_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "aliyuncs"
                           << "/home/me/Documents/3kaz/Quiverlock/Data.qvld";
    QTest::newRow("two backslashes") << "oss"
                                     << "C:\\Users\\Data.qvld";
    QTest::newRow("quotes") << "it's"
                            << "/home/o'brien/\"x\"/Data.qvld";
    QTest::newRow("trailing backslash") << "x\\"
                                        << "D:\\";
    QTest::newRow("breaking out") << "','autolock':'99"
                                  << "'};document.title='pwned';({'a':'";
    QTest::newRow("line break and placeholders") << "%1 %2"
                                                 << "a\nb\u2028c";
}

void TestAppOptions::optionsTextStaysOneLiteral()
{
    QFETCH(QString, drive);
    QFETCH(QString, path);
    const QString text = AppOptions::optionsText(drive, path, QStringLiteral("en"));
    const QVariantMap options = evaluate(text);
    QCOMPARE(options.size(), 7);
    QCOMPARE(options.value(QStringLiteral("syncdrive")).toString(), drive);
    QCOMPARE(options.value(QStringLiteral("dbpath")).toString(), path);
    QCOMPARE(options.value(QStringLiteral("autolock")).toString(), QStringLiteral("-1"));
    QCOMPARE(options.value(QStringLiteral("lng")).toString(), QStringLiteral("en"));
    if (path == QLatin1String("C:\\Users\\Data.qvld")) {
        QVERIFY(text.contains(QStringLiteral("'dbpath':'C:\\\\Users\\\\Data.qvld'")));
    }
}

void TestAppOptions::syncDriveComparedIgnoringCase_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("changed");
    QTest::newRow("OSS over oss: unchanged") << "OSS"
                                             << "oss" << false;
    QTest::newRow("new name, kept as given") << "AliyunCS"
                                             << "oss" << true;
    QTest::newRow("missing clears") << ""
                                    << "oss" << true;
    QTest::newRow("both empty") << ""
                                << "" << false;
}

void TestAppOptions::syncDriveComparedIgnoringCase()
{
    QFETCH(QString, given);
    QFETCH(QString, current);
    QFETCH(bool, changed);
    const QString json = given.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{\"syncdrive\":\"%1\"}").arg(given);
    const AppOptions::Applied applied = AppOptions::applyOptions(json, current);
    QVERIFY(applied.ok);
    QCOMPARE(applied.cloudDriveChanged, changed);
    QCOMPARE(applied.cloudDrive, given);
}

void TestAppOptions::rememberedValues()
{
    XPageOpera op;
    QCOMPARE(op.getLastLoginEmail(), QString());
    op.setLastLoginEmail(QStringLiteral("me@example.org"));
    QCOMPARE(op.getLastLoginEmail(), QStringLiteral("me@example.org"));
    QCOMPARE(AppSettings::value(QStringLiteral("LastLoginEmail")).toString(), QStringLiteral("me@example.org"));

    QVERIFY(op.getIsFirstUseAddImage());
    op.setIsFirstUseAddImage();
    QVERIFY(!op.getIsFirstUseAddImage());

    QCOMPARE(op.getLastOpenLabelID(), QStringLiteral("-1"));
    op.setLastOpenLabelID(QStringLiteral("12"));
    QCOMPARE(op.getLastOpenLabelID(), QStringLiteral("12"));
}

void TestAppOptions::preferencesForTheWindows()
{
    QVERIFY(AppOptions::startWithWindow());
    QCOMPARE(AppOptions::autoLockMinutes(), 0);
    QVERIFY(AppOptions::hideInMinisize());
    QCOMPARE(AppOptions::needRestart(), QStringLiteral("0"));
    QCOMPARE(AppOptions::floatWinPos(), QPoint(700, 20));
    AppOptions::setFloatWinPos(QPoint(-5, 300));
    QCOMPARE(AppSettings::value(QStringLiteral("FloatWinPos")).toString(), QStringLiteral("-5,300"));
    QCOMPARE(AppOptions::floatWinPos(), QPoint(-5, 300));
    AppSettings::setValue(SettingsKeys::kNeedRestart, QStringLiteral("1"));
    AppOptions::clearNeedRestart();
    QCOMPARE(AppOptions::needRestart(), QString());
}

QUIVERLOCK_TEST_MAIN(TestAppOptions)
#include "TestAppOptions.moc"
