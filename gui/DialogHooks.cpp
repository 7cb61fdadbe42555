#include "gui/DialogHooks.h"

#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <cstdio>
#include <optional>

namespace {

struct HookState
{
    std::optional<QString> nextFileName;
    std::optional<QMessageBox::StandardButton> nextAnswer;
    std::optional<std::pair<QString, bool>> nextText;
    std::optional<int> nextDialogResult;
    std::function<void(QDialog*)> inspect;
    std::function<QAction*(QMenu*)> menuChooser;
    DialogHooks::FileRequest lastFile;
    QString lastMessage;
};

HookState& state()
{
    static HookState s;
    return s;
}

// Under the test runner, or in a run without a person
// (QUIVERLOCK_NONINTERACTIVE), nobody can answer a real dialog: one that was
// not answered beforehand is reported and treated as cancelled instead of
// waiting forever.
bool unattended(const char* what, const QString& detail = QString())
{
    if (qEnvironmentVariableIsEmpty("QUIVERLOCK_TEST") && qEnvironmentVariableIsEmpty("QUIVERLOCK_NONINTERACTIVE")) {
        return false;
    }
    qWarning("DialogHooks: no answer queued for a %s; treated as cancelled", what);
    if (!detail.isEmpty() && !qEnvironmentVariableIsEmpty("QUIVERLOCK_NONINTERACTIVE")) {
        std::fprintf(stderr, "%s\n", qPrintable(detail));
    }
    return true;
}

QString fileDialog(bool save, QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                   QString* selectedFilter, QFileDialog::Options options)
{
    HookState& s = state();
    s.lastFile = { save, parent, caption, dir, filter, selectedFilter ? *selectedFilter : QString(), options };
    if (s.nextFileName) {
        const QString name = *s.nextFileName;
        s.nextFileName.reset();
        return name;
    }
    if (unattended("file dialog")) {
        return QString();
    }
    return save ? QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options)
                : QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

} // namespace

void DialogHooks::setNextFileName(const QString& name)
{
    state().nextFileName = name;
}

void DialogHooks::setNextAnswer(QMessageBox::StandardButton button)
{
    state().nextAnswer = button;
}

void DialogHooks::setNextText(const QString& text, bool accepted)
{
    state().nextText = std::make_pair(text, accepted);
}

void DialogHooks::setNextDialogResult(int result, std::function<void(QDialog*)> inspect)
{
    state().nextDialogResult = result;
    state().inspect = std::move(inspect);
}

void DialogHooks::setMenuChooser(std::function<QAction*(QMenu*)> chooser)
{
    state().menuChooser = std::move(chooser);
}

void DialogHooks::reset()
{
    state() = HookState();
}

DialogHooks::FileRequest DialogHooks::lastFileRequest()
{
    return state().lastFile;
}

QString DialogHooks::lastMessage()
{
    return state().lastMessage;
}

QString DialogHooks::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                     QString* selectedFilter, QFileDialog::Options options)
{
    return fileDialog(false, parent, caption, dir, filter, selectedFilter, options);
}

QString DialogHooks::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                     QString* selectedFilter, QFileDialog::Options options)
{
    return fileDialog(true, parent, caption, dir, filter, selectedFilter, options);
}

QMessageBox::StandardButton DialogHooks::message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    HookState& s = state();
    s.lastMessage = text;
    if (s.nextAnswer) {
        const QMessageBox::StandardButton answer = *s.nextAnswer;
        s.nextAnswer.reset();
        return answer;
    }
    if (unattended("message box", title + QStringLiteral(": ") + text)) {
        return (buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : defaultButton;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString DialogHooks::getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                             const QString& text, bool* ok)
{
    HookState& s = state();
    s.lastMessage = label;
    if (s.nextText) {
        const auto answer = *s.nextText;
        s.nextText.reset();
        if (ok) {
            *ok = answer.second;
        }
        return answer.second ? answer.first : QString();
    }
    if (unattended("text input")) {
        if (ok) {
            *ok = false;
        }
        return QString();
    }
    return QInputDialog::getText(parent, title, label, mode, text, ok);
}

int DialogHooks::exec(QDialog* dialog)
{
    HookState& s = state();
    if (s.nextDialogResult) {
        const int result = *s.nextDialogResult;
        s.nextDialogResult.reset();
        const auto inspect = std::move(s.inspect);
        s.inspect = nullptr;
        if (inspect) {
            inspect(dialog);
        }
        return result;
    }
    if (unattended("dialog")) {
        return QDialog::Rejected;
    }
    return dialog->exec();
}

QAction* DialogHooks::execMenu(QMenu* menu, const QPoint& globalPos)
{
    if (state().menuChooser) {
        return state().menuChooser(menu);
    }
    if (unattended("menu")) {
        return nullptr;
    }
    return menu->exec(globalPos);
}
