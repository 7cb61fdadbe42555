#include "appapi/ImageDataUrl.h"
#include "appapi/XPageOpera.h"
#include "gui/DialogHooks.h"
#include "support/AppSettings.h"
#include "support/SettingsKeys.h"
#include "support/SystemUtils.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

using namespace ImageDataUrl;

class TestXPageOpera : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void imageFormatFromName_data();
    void imageFormatFromName();
    void base64RoundTrip_data();
    void base64RoundTrip();
    void imageDataUrls();
    void saveImage();
    void openImage();
    void clipboard();
    void news();
    void languages();
    void printText();
    void withoutAVault();
    void applicationValues();

private:
    QString writeTestPng(const QString& name);
    QImage testImage() const;
    QTemporaryDir m_dir;
};

void TestXPageOpera::init()
{
    DialogHooks::reset();
    AppSettings::open()->clear();
}

QImage TestXPageOpera::testImage() const
{
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(3, 2, QColor(250, 0, 0));
    return image;
}

QString TestXPageOpera::writeTestPng(const QString& name)
{
    const QString path = m_dir.filePath(name);
    testImage().save(path, "PNG");
    return path;
}

void TestXPageOpera::imageFormatFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << "/tmp/a.png"
                         << "PNG";
    QTest::newRow("upper case") << "C:\\Pics\\A.PNG"
                                << "PNG";
    QTest::newRow("jpeg") << "photo.jpeg"
                          << "JPEG";
    QTest::newRow("jpg") << "photo.JPG"
                         << "JPEG";
    QTest::newRow("gif") << "anim.gif"
                         << "GIF";
    QTest::newRow("bmp") << "old.bmp"
                         << "BMP";
    QTest::newRow("jpeg inside a png folder") << "/home/png/photo.jpg"
                                              << "PNG";
    QTest::newRow("data URL head") << "data:image/jpeg;base64"
                                   << "JPEG";
    QTest::newRow("none") << "notes.txt"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestXPageOpera::imageFormatFromName()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QCOMPARE(ImageFormatFromName(name), format);
}

void TestXPageOpera::base64RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("ascii") << "hello"
                           << "aGVsbG8=";
    QTest::newRow("utf-8") << "\u4f60\u597d \u00e9"
                           << "5L2g5aW9IMOp";
    QTest::newRow("symbols") << "p@ss:w/rd+"
                             << "cEBzczp3L3JkKw==";
    QTest::newRow("empty") << ""
                           << "";
}

void TestXPageOpera::base64RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    XPageOpera op;
    QCOMPARE(op.Base64Encode(text), encoded);
    QCOMPARE(op.Base64Decode(encoded), text);
    QCOMPARE(op.Base64Decode(op.Base64Encode(text)), text);
}

void TestXPageOpera::imageDataUrls()
{
    const QString path = writeTestPng(QStringLiteral("pic.png"));
    const QString url = ImageFileToDataUrl(path);
    QVERIFY(url.startsWith(QStringLiteral("data:image/png;base64,")));
    QCOMPARE(DataUrlToImage(url).convertToFormat(QImage::Format_ARGB32), testImage());
    // No comma: the whole text is the Base64.
    QCOMPARE(DataUrlToImage(url.mid(url.indexOf(QLatin1Char(',')) + 1)).convertToFormat(QImage::Format_ARGB32),
             testImage());
    // The loader finds the format even when the name misleads.
    const QString misnamed = m_dir.filePath(QStringLiteral("pic.gif"));
    QVERIFY(QFile::copy(path, misnamed));
    QVERIFY(ImageFileToDataUrl(misnamed).startsWith(QStringLiteral("data:image/gif;base64,")));
    QVERIFY(DataUrlToImage(QStringLiteral("data:image/x;base64,") + url.mid(22)).width() == 7);

    QCOMPARE(ImageFileToDataUrl(m_dir.filePath(QStringLiteral("missing.png"))), QString());
    QVERIFY(DataUrlToImage(QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl")).isNull());
    QVERIFY(DataUrlToImage(QString()).isNull());
}

void TestXPageOpera::saveImage()
{
    XPageOpera op;
    const QString data = ImageFileToDataUrl(writeTestPng(QStringLiteral("src.png")));
    const QString target = m_dir.filePath(QStringLiteral("saved.png"));

    DialogHooks::setNextFileName(target);
    op.SaveImage(data);
    const DialogHooks::FileRequest request = DialogHooks::lastFileRequest();
    QVERIFY(request.save);
    QCOMPARE(request.caption, QStringLiteral("Save as..."));
    QCOMPARE(request.filter, QStringLiteral("*.png"));
    QCOMPARE(request.dir, SystemUtils::GetDocumentsDataPath());
    QCOMPARE(QImage(target).convertToFormat(QImage::Format_ARGB32), testImage());

    // Undecodable data writes nothing; a cancelled dialog neither.
    const QString bad = m_dir.filePath(QStringLiteral("bad.png"));
    DialogHooks::setNextFileName(bad);
    op.SaveImage(QStringLiteral("data:image/png;base64,AAAA"));
    QVERIFY(!QFile::exists(bad));
    DialogHooks::setNextFileName(QString());
    op.SaveImage(data);
}

void TestXPageOpera::openImage()
{
    XPageOpera op;
    const QString path = writeTestPng(QStringLiteral("open.png"));
    DialogHooks::setNextFileName(path);
    QCOMPARE(op.OpenImage(), ImageFileToDataUrl(path));
    const DialogHooks::FileRequest request = DialogHooks::lastFileRequest();
    QVERIFY(!request.save);
    QCOMPARE(request.caption, QStringLiteral("Add Image"));
    QCOMPARE(request.filter, QStringLiteral("*.png *.jpg *.jpeg *.gif"));

    DialogHooks::setNextFileName(QString());
    QCOMPARE(op.OpenImage(), QString());
}

void TestXPageOpera::clipboard()
{
    XPageOpera op;
    op.CopyTextToClipbord(QStringLiteral("secret \u00e9"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("secret \u00e9"));
    op.CopyImageToClipbord(ImageFileToDataUrl(writeTestPng(QStringLiteral("clip.png"))));
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), testImage());
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    op.CopyImageToClipbord(QStringLiteral("garbage"));
    QVERIFY(QApplication::clipboard()->image().isNull());
}

void TestXPageOpera::news()
{
    XPageOpera op;
    QFile::remove(XPageOpera::newsFilePath());
    QCOMPARE(op.getLastNews(), QString());
    op.setLastNews(QString());
    QVERIFY(!QFile::exists(XPageOpera::newsFilePath()));

    op.setLastNews(QStringLiteral("a long news text \u4f60\u597d"));
    QCOMPARE(op.getLastNews(), QStringLiteral("a long news text \u4f60\u597d"));
    op.setLastNews(QString());
    QCOMPARE(op.getLastNews(), QStringLiteral("a long news text \u4f60\u597d"));
    op.setLastNews(QStringLiteral("short"));
    QCOMPARE(op.getLastNews(), QStringLiteral("short"));
    QVERIFY(XPageOpera::newsFilePath().startsWith(SystemUtils::GetAppDataPath()));
}

void TestXPageOpera::languages()
{
    XPageOpera op;
    QVERIFY(!op.getLanguageID().isEmpty());
    QVERIFY(!op.getLanguageData().isEmpty());
    const QString info = op.getLngsInfo();
    QVERIFY(info.startsWith(QStringLiteral("[ {")));
    QVERIFY(info.endsWith(QStringLiteral("} ]")));
    QWebPage page;
    const QVariantList list = page.mainFrame()->evaluateJavaScript(info).toList();
    QStringList ids;
    for (const QVariant& item : list) {
        const QVariantMap language = item.toMap();
        ids << language.value(QStringLiteral("id")).toString();
        if (ids.last() == QLatin1String("en")) {
            QCOMPARE(language.value(QStringLiteral("name")).toString(), QStringLiteral("English"));
        }
    }
    ids.sort();
    QCOMPARE(ids, QStringList({ QStringLiteral("en"), QStringLiteral("zh-CN") }));
}

void TestXPageOpera::printText()
{
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QSKIP("a printer is installed: the native output would go to it");
    }
    XPageOpera op;
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));

    DialogHooks::setNextDialogResult(QDialog::Rejected, [&pdf](QDialog* dialog) {
        static_cast<QPrintDialog*>(dialog)->printer()->setOutputFileName(pdf);
    });
    op.PrintText(QStringLiteral("not printed"));
    QVERIFY(!QFile::exists(pdf));

    DialogHooks::setNextDialogResult(QDialog::Accepted, [&pdf](QDialog* dialog) {
        static_cast<QPrintDialog*>(dialog)->printer()->setOutputFileName(pdf);
    });
    op.PrintText(QStringLiteral("line one\nline two <b>not markup</b>"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
}

void TestXPageOpera::withoutAVault()
{
    XPageOpera op;
    QVERIFY(!op.checkPassword(QStringLiteral("me@example.org"), QStringLiteral("pw")));
    QCOMPARE(op.resetPassword(QStringLiteral("me@example.org"), QStringLiteral("pw"), QStringLiteral("new")), -1);
    QCOMPARE(op.getRandPassword(12, true, true, true, true).size(), 12);
    QCOMPARE(op.checkUserPSWFromServer(QStringLiteral("me@example.org"), QStringLiteral("pw")), -1);
}

void TestXPageOpera::applicationValues()
{
    XPageOpera op;
    QCOMPARE(op.objectName(), QStringLiteral("XPageOpera"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    QCOMPARE(op.getAppVersion(), QStringLiteral("1.2.3.4"));
    QCOMPARE(op.getDefaultWebPageUrl(), QString());
    AppSettings::setValue(SettingsKeys::kWebServerBase, QStringLiteral("https://example.org/q"));
    QCOMPARE(op.getDefaultWebPageUrl(), QStringLiteral("https://example.org/q/"));
    op.sendCollectInfo(QStringLiteral("a=1")); // fire and forget
    SystemUtils::SetRestartFlag(true);
    QVERIFY(op.AppIsQuitting());
    SystemUtils::SetRestartFlag(false);
    QVERIFY(!op.AppIsQuitting());
}

QUIVERLOCK_TEST_MAIN(TestXPageOpera)
#include "TestXPageOpera.moc"
