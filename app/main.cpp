#include "app/AppIcon.h"
#include "app/LoginDialog.h"
#include "app/Relaunch.h"
#include "app/XAppMainWin.h"
#include "app/XApplication.h"
#include "gui/ActivationToken.h"
#include "gui/CoreSeams.h"
#include "gui/DialogHooks.h"
#include "support/AppConstants.h"
#include "support/AppSettings.h"
#include "support/CrashRecod.h"
#include "support/HandOver.h"
#include "support/KAZLog.h"
#include "support/SingleInstance.h"
#include "support/SystemUtils.h"
#include "vault/QVLData.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <memory>

namespace {

// A second start hands its whole command line to the running instance.
int handOverToRunningInstance(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    // The launch's id lets the running program come to the front.
    const QString startupId = ActivationToken::ownStartupId();
    if (!startupId.isEmpty()) {
        args << XAppMainWin::kStartupIdArgument + startupId;
    }
    HandOver::SendCommandLine(AppConstants::kMsgHandlerName, args.join(QLatin1Char('@')));
    return 0;
}

// The master-password dialog, then the main window and the event loop.
int runMainWindow()
{
    LoginDialog::install();
    if (!QVLData::instance().initQVLData()) {
        return 0;
    }
    XAppMainWin window(nullptr);
    window.start();
    const int code = QApplication::exec();
    // Nothing of the vault's keys outlives the run.
    QVLData::instance().lock();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    SingleInstance instance(AppConstants::kInstanceMutexName);
    if (!instance.tryAcquire()) {
        return handOverToRunningInstance(argc, argv);
    }

    // Every window draws with the raster engine (QtWebKit's QWebView paints
    // through QPainter): without this, X11's GLX probe loads the whole OpenGL
    // stack (Mesa, LLVM: about 50 MiB resident) that nothing uses. A value
    // the user sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    auto app = std::make_unique<XApplication>(argc, argv);
    QApplication::setFont(QFont());
    QApplication::setApplicationName(AppConstants::kProductName);
    QApplication::setOrganizationName(AppConstants::kMakerName);
    // The window class is "Quiverlock" (the application name); the desktop
    // entry's StartupWMClass and, on Wayland, the desktop file name tie the
    // windows to the installed entry.
    QApplication::setDesktopFileName(AppConstants::kAppId);
    QApplication::setWindowIcon(AppIcon::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    CoreSeams::install();

    if (!SystemUtils::RegisterUiData(AppConstants::kUiDataName)) {
        DialogHooks::message(nullptr, QMessageBox::Critical, QStringLiteral("ReInstall Application"),
                             QStringLiteral("ui.data don't exist!\nPlease reinstall application."), QMessageBox::Ok,
                             QMessageBox::Ok);
        app.reset();
        return -1;
    }

    QApplication::setApplicationVersion(SystemUtils::GetFileVersion(QApplication::applicationFilePath()));
    auto crash = std::make_unique<CrashRecod>(AppConstants::kSettingsPath,
                                              AppSettings::webServerPage(AppConstants::kCrashReportPage));
    const QString logDir = QDir::toNativeSeparators(SystemUtils::GetDocumentsDataPath() + QStringLiteral("log/"));
    KAZLog::instance().setLogPath(logDir.toLocal8Bit().constData());

    const int exitCode = runMainWindow();

    // The run has ended cleanly before a new one may start and count itself.
    crash.reset();
    Relaunch::finishRun(instance, QApplication::applicationFilePath());
    app.reset();
    return exitCode;
}
