#include "app/AppIcon.h"
#include "support/AppConstants.h"
#include "util/TestFiles.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Installs the build into a temporary prefix with `cmake --install` and checks
// the tree as a desktop would use it: the installed program starts from there
// and finds its own files, the desktop entry and the AppStream metadata pass
// the freedesktop.org validators, and the icon theme finds the icons.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void treeHoldsEveryFile();
    void iconsHaveTheirSizes_data();
    void iconsHaveTheirSizes();
    void installedProgramShowsItsLoginPage_data();
    void installedProgramShowsItsLoginPage();
    void installedCommandLineToolFindsItsFiles();
    void desktopEntryIsValidAndNamesTheProgram();
    void appStreamMetadataIsValid();
    void programIconComesFromTheTheme();
    void programIconFallsBackToTheLogo();

private:
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString desktopEntry() const
    {
        return installed(QStringLiteral(QUIVERLOCK_SHARE_PATH "/applications/%1.desktop").arg(AppConstants::kAppId));
    }
    QString metainfo() const
    {
        return installed(QStringLiteral(QUIVERLOCK_SHARE_PATH "/metainfo/%1.metainfo.xml").arg(AppConstants::kAppId));
    }
    // Runs a validator; fails the test when it is missing or finds a fault.
    static void validate(const QString& tool, const QStringList& args, const QString& package);

    QTemporaryDir m_prefix;
    QProcess* m_program = nullptr;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QUIVERLOCK_CMAKE_COMMAND),
                  { QStringLiteral("--install"), QStringLiteral(QUIVERLOCK_BUILD_DIR), QStringLiteral("--prefix"),
                    m_prefix.path() });
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
}

void TestInstall::init()
{
    TestHome::instance().reset();
}

void TestInstall::cleanup()
{
    if (m_program) {
        m_program->kill();
        m_program->waitForFinished(5000);
        delete m_program;
        m_program = nullptr;
    }
}

void TestInstall::treeHoldsEveryFile()
{
    const QString data = QStringLiteral(QUIVERLOCK_SHARE_PATH "/");
    const QStringList files = {
        QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock"),
        QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock-cli"),
        data + QStringLiteral("bash-completion/completions/quiverlock-cli"),
        QStringLiteral(QUIVERLOCK_MAN_PATH "/man1/quiverlock-cli.1.gz"),
        data + QStringLiteral("quiverlock/ui.data"),
        data + QStringLiteral("quiverlock/lng/en/language.lng"),
        data + QStringLiteral("quiverlock/lng/en/samples.data"),
        data + QStringLiteral("quiverlock/lng/zh-CN/language.lng"),
        data + QStringLiteral("quiverlock/lng/zh-CN/samples.data"),
        data + QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(AppConstants::kAppId),
        QStringLiteral(QUIVERLOCK_MAN_PATH "/man1/quiverlock.1.gz"),
        QStringLiteral(QUIVERLOCK_DOC_PATH "/LICENSE"),
    };
    for (const QString& file : files) {
        QVERIFY2(QFileInfo(installed(file)).isFile(), qPrintable(file));
    }
    QVERIFY(QFileInfo(installed(files.first())).isExecutable());
    QVERIFY(QFileInfo::exists(desktopEntry()));
    QVERIFY(QFileInfo::exists(metainfo()));
    // The manual page is compressed as Debian wants it: no name, no time
    // stamp, best compression.
    const QByteArray man = fileBytes(installed(QStringLiteral(QUIVERLOCK_MAN_PATH "/man1/quiverlock.1.gz")));
    QVERIFY(man.startsWith("\x1f\x8b"));
    QCOMPARE(man.mid(3, 5), QByteArray(5, '\0')); // flags, modification time
    QCOMPARE(man.at(8), '\2');
}

void TestInstall::iconsHaveTheirSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        QTest::addRow("%dx%d", size, size) << size;
    }
}

void TestInstall::iconsHaveTheirSizes()
{
    QFETCH(int, size);
    const QString png = installed(
        QStringLiteral(QUIVERLOCK_SHARE_PATH "/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppConstants::kAppId));
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), QSize(size, size));
    // Drawn with transparent corners, like the logo.
    const QImage image = reader.read();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void TestInstall::installedProgramShowsItsLoginPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("zh-CN") << QStringLiteral("zh-CN");
}

void TestInstall::installedProgramShowsItsLoginPage()
{
    QFETCH(QString, language);
    // The debug log tells which files the program took and which pages loaded.
    const QString home = TestHome::instance().path();
    QVERIFY(writeFile(home + QStringLiteral("/config/3kaz.conf"), "[General]\nquiverlock_loglevel=3\n"));

    m_program = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUIVERLOCK_NONINTERACTIVE"), QStringLiteral("1"));
    m_program->setProcessEnvironment(env);
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Started from elsewhere, so that nothing is found through the working folder.
    m_program->setWorkingDirectory(home);
    m_program->start(installed(QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock")),
                     { QStringLiteral("/lng=") + language });
    QVERIFY(m_program->waitForStarted(5000));

    const QString logDir = TestHome::instance().documents() + QStringLiteral("/3kaz/Quiverlock/log");
    const auto log = [&] {
        QString text;
        const QFileInfoList files = QDir(logDir).entryInfoList({ QStringLiteral("*.log") }, QDir::Files);
        for (const QFileInfo& file : files) {
            text += QString::fromLocal8Bit(fileBytes(file.filePath()));
        }
        return text;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(log().contains(QStringLiteral("page qrc:/App/login.html loaded")), qPrintable(log()),
                              30000);
    QVERIFY2(log().contains(QStringLiteral("language file ")
                            + QDir::cleanPath(installed(QStringLiteral(QUIVERLOCK_SHARE_PATH "/quiverlock/lng/")
                                                        + language + QStringLiteral("/language.lng")))),
             qPrintable(log()));
    QCOMPARE(m_program->state(), QProcess::Running);
}

void TestInstall::installedCommandLineToolFindsItsFiles()
{
    // A new vault takes its sample records from the installed language files.
    const QString vault = TestHome::instance().path() + QStringLiteral("/cli.qvld");
    QProcess cli;
    cli.setWorkingDirectory(TestHome::instance().path());
    cli.start(installed(QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock-cli")),
              { QStringLiteral("create"), QStringLiteral("--standard"), QStringLiteral("--email"),
                QStringLiteral("a@example.com"), QStringLiteral("--vault"), vault, QStringLiteral("--json") });
    QVERIFY(cli.waitForStarted(5000));
    cli.write("correct horse\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(30000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    cli.start(installed(QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock-cli")),
              { QStringLiteral("ls"), QStringLiteral("--vault"), vault, QStringLiteral("--json") });
    QVERIFY(cli.waitForStarted(5000));
    cli.write("correct horse\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(QJsonDocument::fromJson(cli.readAllStandardOutput()).array().size() > 0);
}

void TestInstall::validate(const QString& tool, const QStringList& args, const QString& package)
{
    const QString program = QStandardPaths::findExecutable(tool);
    QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is missing: install ") + package));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("error:") && !output.contains("warning:"), output.constData());
}

void TestInstall::desktopEntryIsValidAndNamesTheProgram()
{
    validate(QStringLiteral("desktop-file-validate"), { desktopEntry() }, QStringLiteral("desktop-file-utils"));
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList lines = QString::fromUtf8(fileBytes(desktopEntry())).split(QLatin1Char('\n'));
    // The entry starts the installed program, shows the installed icon, and
    // is matched to the program's windows by their class, which is the
    // application name.
    QVERIFY(lines.contains(QStringLiteral("Exec=quiverlock")));
    QVERIFY(QFileInfo(installed(QStringLiteral(QUIVERLOCK_BIN_PATH "/quiverlock"))).isExecutable());
    QVERIFY(lines.contains(QStringLiteral("Icon=") + AppConstants::kAppId));
    QVERIFY(lines.contains(QStringLiteral("StartupWMClass=") + AppConstants::kProductName));
}

void TestInstall::appStreamMetadataIsValid()
{
    // Offline: the screenshots' addresses are checked for their form only.
    validate(QStringLiteral("appstreamcli"),
             { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"), metainfo() },
             QStringLiteral("appstream"));
    // The tree as a whole: the metadata's desktop entry is found beside it.
    validate(
        QStringLiteral("appstreamcli"),
        { QStringLiteral("validate-tree"), QStringLiteral("--no-net"), QStringLiteral("--strict"), m_prefix.path() },
        QStringLiteral("appstream"));
}

void TestInstall::programIconComesFromTheTheme()
{
    // The theme's index, as the hicolor-icon-theme package installs it for
    // every desktop; the icons come from the installed tree.
    const QString themes = TestHome::instance().path() + QStringLiteral("/themes");
    QVERIFY(QDir().mkpath(themes + QStringLiteral("/hicolor")));
    QByteArray index = "[Icon Theme]\nName=Hicolor\nDirectories=";
    QByteArray sections;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QByteArray dir = QByteArray::number(size) + 'x' + QByteArray::number(size) + "/apps";
        index += dir + ',';
        sections += '[' + dir + "]\nSize=" + QByteArray::number(size) + "\nContext=Applications\nType=Threshold\n";
    }
    index += "scalable/apps\n";
    sections += "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nContext=Applications\nType=Scalable\n";
    QVERIFY(writeFile(themes + QStringLiteral("/hicolor/index.theme"), index + sections));

    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeSearchPaths({ themes, installed(QStringLiteral(QUIVERLOCK_SHARE_PATH "/icons")) });
    // A theme icon follows the theme: read it before the theme is restored.
    const QIcon icon = AppIcon::programIcon();
    const QString name = icon.name();
    const QImage at48 = icon.pixmap(QSize(48, 48)).toImage();
    const QImage at512 = icon.pixmap(QSize(512, 512)).toImage();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);

    QCOMPARE(name, AppConstants::kAppId);
    QCOMPARE(at48.size(), QSize(48, 48));
    QCOMPARE(at512.size(), QSize(512, 512));
    // The installed picture itself, not a scaled one.
    const QImage png(
        installed(QStringLiteral(QUIVERLOCK_SHARE_PATH "/icons/hicolor/48x48/apps/%1.png").arg(AppConstants::kAppId)));
    QCOMPARE(at48.convertToFormat(QImage::Format_ARGB32), png.convertToFormat(QImage::Format_ARGB32));
}

void TestInstall::programIconFallsBackToTheLogo()
{
    // A theme without the icon (a build folder, another prefix): the
    // compiled-in logo, which the tests find in ui.data.
    QVERIFY(QResource::registerResource(QStringLiteral(QUIVERLOCK_BIN_DIR "/ui.data")));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({ TestHome::instance().path() });
    const QIcon icon = AppIcon::programIcon();
    QIcon::setThemeSearchPaths(searchPaths);
    QVERIFY(icon.name().isEmpty());
    QCOMPARE(icon.availableSizes(), QList<QSize>({ QSize(64, 64) }));
}

QUIVERLOCK_TEST_MAIN(TestInstall)
#include "TestInstall.moc"
