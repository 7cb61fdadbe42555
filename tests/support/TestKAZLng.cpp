#include "support/AppSettings.h"
#include "support/KAZLng.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The system locale of this test is zh-CN (set before the application starts).
class TestKAZLng : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void fallbackChain_data();
    void fallbackChain();
    void translationText();
    void translateTakesFirstMemberByKey();
    void translateFallsBackToDefault();
    void languageList();
    void missingFileIsReported();
    void shippedFilesHoldNativeKeys_data();
    void shippedFilesHoldNativeKeys();

private:
    void writeLanguage(const QString& folder, const QString& id, const QByteArray& translation,
                       const QByteArray& markerEnd = "\n");
    QTemporaryDir m_dir;
};

void TestKAZLng::init()
{
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    AppSettings::open()->remove(SettingsKeys::kLng);
    KAZLng::instance().setLngDir(m_dir.path());
}

void TestKAZLng::cleanupTestCase()
{
    KAZLng::instance().setLngDir(QString());
}

void TestKAZLng::writeLanguage(const QString& folder, const QString& id, const QByteArray& translation,
                               const QByteArray& markerEnd)
{
    QDir().mkpath(m_dir.filePath(folder));
    QFile f(m_dir.filePath(folder + QStringLiteral("/language.lng")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[LANGUAGE]\nID=" + id.toUtf8() + "\nName=" + id.toUtf8() + "\n/*{translate below}*/" + markerEnd
            + translation);
}

void TestKAZLng::fallbackChain_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("lng");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("exact") << QStringList { "en", "de" } << "de"
                           << "de";
    QTest::newRow("missing language, locale missing too") << QStringList { "en" } << "de"
                                                          << "en";
    QTest::newRow("first two letters") << QStringList { "en", "zh" } << "zh-CN"
                                       << "zh";
    QTest::newRow("system locale") << QStringList { "en", "zh-CN" } << "fr"
                                   << "zh-CN";
    QTest::newRow("locale's first two letters") << QStringList { "en", "zh" } << "fr"
                                                << "zh";
    QTest::newRow("no setting uses the locale") << QStringList { "en", "zh-CN" } << ""
                                                << "zh-CN";
}

void TestKAZLng::fallbackChain()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, lng);
    QFETCH(QString, chosen);
    QCOMPARE(SystemUtils::GetLocaleName(0), QStringLiteral("zh-CN"));
    for (const QString& folder : folders) {
        writeLanguage(folder, folder, "[{}]");
    }
    AppSettings::setValue(SettingsKeys::kLng, lng);
    KAZLng::instance().reset();
    QCOMPARE(KAZLng::instance().getLngFilePath(), m_dir.filePath(chosen) + QStringLiteral("/language.lng"));
    QCOMPARE(KAZLng::instance().getLanguageID(), chosen);
}

void TestKAZLng::translationText()
{
    writeLanguage(QStringLiteral("en"), QStringLiteral("en"), "[{\"a\":[{\"t\":\"x\"}]}]", "\r\n");
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    // A marker line ending in CR LF leaves the LF at the start of the text.
    QCOMPARE(KAZLng::instance().getLanguageData(), QStringLiteral("\n[{\"a\":[{\"t\":\"x\"}]}]"));
    QCOMPARE(KAZLng::instance().translate(QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("x"));
}

void TestKAZLng::translateTakesFirstMemberByKey()
{
    writeLanguage(
        QStringLiteral("en"), QStringLiteral("en"),
        QString::fromUtf8("[{\"k\":[{\"b\":\"second\",\"a\":\"first\"}],\"z\":[{\"t\":\"中文\"}]}]").toUtf8());
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    QCOMPARE(KAZLng::instance().translate(QStringLiteral("k"), QString()), QStringLiteral("first"));
    QCOMPARE(KAZLng::instance().translate(QStringLiteral("z"), QString()), QString::fromUtf8("中文"));
}

void TestKAZLng::translateFallsBackToDefault()
{
    writeLanguage(QStringLiteral("en"), QStringLiteral("en"), "[{\"k\":[{}],\"s\":\"text\",\"e\":[]}] broken");
    AppSettings::setValue(SettingsKeys::kLng, QStringLiteral("en"));
    QCOMPARE(KAZLng::instance().translate(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    KAZLng::instance().setLngDir(m_dir.path());
    writeLanguage(QStringLiteral("en"), QStringLiteral("en"), "[{\"k\":[{}],\"s\":\"text\",\"e\":[]}]");
    const QStringList keys = { "k", "s", "e", "missing" };
    for (const QString& key : keys) {
        QCOMPARE(KAZLng::instance().translate(key, QStringLiteral("d")), QStringLiteral("d"));
    }
}

void TestKAZLng::languageList()
{
    writeLanguage(QStringLiteral("en"), QStringLiteral("en"), "[{}]");
    QDir().mkpath(m_dir.filePath(QStringLiteral("zh/sub")));
    QFile upper(m_dir.filePath(QStringLiteral("zh/sub/OTHER.LNG")));
    QVERIFY(upper.open(QIODevice::WriteOnly));
    upper.close();
    QFile other(m_dir.filePath(QStringLiteral("zh/readme.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QStringList files = KAZLng::instance().getLngFileList();
    files.sort();
    QCOMPARE(files, QStringList({ m_dir.filePath(QStringLiteral("en/language.lng")), upper.fileName() }));
}

void TestKAZLng::missingFileIsReported()
{
    // Without a notice installed the failure is logged; with one, the notice
    // gets the application's name and the text.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(KAZLng::kLoadFailureText));
    QVERIFY(!QFileInfo(KAZLng::instance().getLngFilePath()).exists());

    QStringList told;
    KAZLng::setLoadFailureNotice([&told](const QString& title, const QString& text) { told << title << text; });
    KAZLng::instance().reset();
    KAZLng::instance().getLngFilePath();
    KAZLng::setLoadFailureNotice(nullptr);
    QCOMPARE(told, QStringList({ QCoreApplication::applicationName(), KAZLng::kLoadFailureText }));
}

void TestKAZLng::shippedFilesHoldNativeKeys_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("en") << "en";
    QTest::newRow("zh-CN") << "zh-CN";
}

void TestKAZLng::shippedFilesHoldNativeKeys()
{
    QFETCH(QString, id);
    KAZLng::instance().setLngDir(QStringLiteral(QUIVERLOCK_BIN_DIR) + QStringLiteral("/lng"));
    AppSettings::setValue(SettingsKeys::kLng, id);
    KAZLng& lng = KAZLng::instance();
    QCOMPARE(lng.getLanguageID(), id);
    const QStringList keys = { "title",
                               "minitotray",
                               "#Popmenu_Show",
                               "#Popmenu_Homepage",
                               "#Popmenu_Exit",
                               "#Popmenu_Backup",
                               "#Popmenu_Export",
                               "#OpenExistsQVLData",
                               "#NoteTitle",
                               "SampleLabelType",
                               "RecoverMailContent",
                               "#SavePicBtnText",
                               "#AddImageBtnText",
                               "SupperImageFilter" };
    for (const QString& key : keys) {
        QVERIFY2(!lng.translate(key, QString()).isEmpty(), qPrintable(key));
    }
    QCOMPARE(lng.translate(QStringLiteral("title"), QString()), QStringLiteral("Quiverlock"));
}

int main(int argc, char** argv)
{
    TestHome::isolate();
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANG", "zh_CN.UTF-8");
    QCoreApplication app(argc, argv);
    TestKAZLng tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "TestKAZLng.moc"
