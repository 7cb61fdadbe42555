#include "AppConstants.h"
#include "AppSettings.h"
#include "CrashRecod.h"
#include "HandOver.h"
#include "KAZLog.h"
#include "SingleInstance.h"
#include "SystemUtils.h"
#include "XMsgHandleWidget.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include "MessageBox.h"
#include <QProcess>
#include <QVBoxLayout>

#include <memory>

namespace {

// A second start hands its whole command line to the running instance.
int handOverToRunningInstance(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    HandOver::SendCommandLine(AppConstants::kMsgHandlerName, args.join(QLatin1Char('@')));
    return 0;
}

int runMainWindow()
{
    // Until the vault and the main window exist: a plain window that answers
    // the hand-over like the main window will.
    QWidget window;
    window.setObjectName(AppConstants::kMainWindowName);
    window.setWindowTitle(AppConstants::kProductName);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(AppConstants::kProductName, &window));
    XMsgHandleWidget handler(&window);
    QObject::connect(&handler, &XMsgHandleWidget::commandLineReceived, &XMsgHandleWidget::handleCommandLine);
    if (!SystemUtils::IsAutoRunStart()) {
        window.show();
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    SingleInstance instance(AppConstants::kInstanceMutexName);
    if (!instance.tryAcquire()) {
        return handOverToRunningInstance(argc, argv);
    }

    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setFont(QFont());
    QApplication::setApplicationName(AppConstants::kProductName);
    QApplication::setOrganizationName(AppConstants::kMakerName);
    QApplication::setWindowIcon(QIcon(AppConstants::kLogoResource));
    QApplication::setQuitOnLastWindowClosed(false);

    if (!SystemUtils::RegisterUiData(AppConstants::kUiDataName)) {
        MessageBox::critical(nullptr, QStringLiteral("ReInstall Application"),
                              QStringLiteral("ui.data don't exist!\nPlease reinstall application."), QMessageBox::Ok);
        app.reset();
        return -1;
    }

    QApplication::setApplicationVersion(SystemUtils::GetFileVersion(QApplication::applicationFilePath()));
    auto crash = std::make_unique<CrashRecod>(AppConstants::kSettingsPath,
                                              AppSettings::webServerPage(AppConstants::kCrashReportPage));
    const QString logDir = QDir::toNativeSeparators(SystemUtils::GetDocumentsDataPath() + QStringLiteral("log/"));
    KAZLog::instance().setLogPath(logDir.toLocal8Bit().constData());

    const int exitCode = runMainWindow();

    instance.release();
    if (SystemUtils::IsRestartFlagSet()) {
        QProcess::startDetached(QApplication::applicationFilePath(), {});
    }
    crash.reset();
    app.reset();
    return exitCode;
}
