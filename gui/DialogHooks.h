#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QMenu;
class QPoint;

// Every modal dialog and menu of the program goes through here. Normally the
// calls show the toolkit's dialog; a test queues the next answer instead
// (setNextFileName, setNextAnswer, ...), so every path runs without a person.
// A queued answer is used once. Under the test runner (QUIVERLOCK_TEST set) a
// dialog without a queued answer is never shown: it warns and counts as
// cancelled, so a forgotten answer fails a test instead of hanging it.
class DialogHooks
{
public:
    // What the last file dialog was asked to show.
    struct FileRequest
    {
        bool save = false;
        QWidget* parent = nullptr;
        QString caption;
        QString dir;
        QString filter;
        QString selectedFilter;
        QFileDialog::Options options;
    };

    // The next file dialog returns name without showing ("" = cancelled).
    static void setNextFileName(const QString& name);
    // The next message box returns button without showing.
    static void setNextAnswer(QMessageBox::StandardButton button);
    // The next text input returns text, accepted or not.
    static void setNextText(const QString& text, bool accepted = true);
    // The next dialog run through exec() returns result; inspect sees it first.
    static void setNextDialogResult(int result, std::function<void(QDialog*)> inspect = {});
    // While set, context menus are handed to chooser instead of being shown;
    // the chosen action (or null) is the menu's result.
    static void setMenuChooser(std::function<QAction*(QMenu*)> chooser);
    // Drops every queued answer and the menu chooser.
    static void reset();

    static FileRequest lastFileRequest();
    // The text of the last message box (or text input label) shown or answered.
    static QString lastMessage();

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                   QString* selectedFilter, QFileDialog::Options options);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                   QString* selectedFilter, QFileDialog::Options options);
    static QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton);
    static QString getText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                           const QString& text, bool* ok);
    static int exec(QDialog* dialog);
    static QAction* execMenu(QMenu* menu, const QPoint& globalPos);
};
