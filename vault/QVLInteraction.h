#pragma once

#include <QString>
#include <functional>
#include <memory>

// What the vault asks of the person using it: the login page shown, a file
// chosen, a sign that it is busy. The vault shows no window itself; the
// layer that owns the windows installs the three answers at start-up
// (through QVLData). Without them the login counts as not accepted, every
// file choice as cancelled, and no busy sign shows. Tests answer them
// directly.
class QVLInteraction
{
public:
    // A file dialog the vault needs.
    struct FileRequest
    {
        bool save = false; // a save dialog (which asks before replacing a file), else an open dialog
        QString caption;
        QString start; // the folder it starts in, or the proposed file name
        QString filter; // name filters, separated by ";;"
    };

    // Shows the login page (an application page address) and returns true
    // when it was accepted: logged in, or a vault created.
    using LoginDialogRunner = std::function<bool(const QString& pageUrl)>;
    // Returns the chosen path, empty when cancelled.
    using FileChooser = std::function<QString(const FileRequest& request)>;
    // Shows the busy sign; it ends when the last copy of the returned handle goes.
    using BusyIndicator = std::function<std::shared_ptr<void>()>;

    static void setLoginDialogRunner(LoginDialogRunner runner);
    static void setFileChooser(FileChooser chooser);
    static void setBusyIndicator(BusyIndicator indicator);

    static bool runLoginDialog(const QString& pageUrl);
    static QString chooseFile(const FileRequest& request);

    // The busy sign for the length of a scope.
    class Busy
    {
    public:
        Busy();

    private:
        std::shared_ptr<void> m_sign;
    };

private:
    struct Answers
    {
        LoginDialogRunner loginDialogRunner;
        FileChooser fileChooser;
        BusyIndicator busyIndicator;
    };
    static Answers& answers();
};
