#include "vault/QVLInteraction.h"

QVLInteraction::Answers& QVLInteraction::answers()
{
    static Answers a;
    return a;
}

void QVLInteraction::setLoginDialogRunner(LoginDialogRunner runner)
{
    answers().loginDialogRunner = std::move(runner);
}

void QVLInteraction::setFileChooser(FileChooser chooser)
{
    answers().fileChooser = std::move(chooser);
}

void QVLInteraction::setBusyIndicator(BusyIndicator indicator)
{
    answers().busyIndicator = std::move(indicator);
}

bool QVLInteraction::runLoginDialog(const QString& pageUrl)
{
    const LoginDialogRunner& runner = answers().loginDialogRunner;
    return runner ? runner(pageUrl) : false;
}

QString QVLInteraction::chooseFile(const FileRequest& request)
{
    const FileChooser& chooser = answers().fileChooser;
    return chooser ? chooser(request) : QString();
}

QVLInteraction::Busy::Busy()
{
    const BusyIndicator& indicator = answers().busyIndicator;
    if (indicator) {
        m_sign = indicator();
    }
}
