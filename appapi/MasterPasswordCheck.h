#pragma once

#include "appapi/XPageOpera.h"

class QWidget;

// The script object "MasterPassword" of the page that asks for the master
// password before something that exposes the vault (masterpwd.html). It
// checks what the user typed against the open vault and remembers a passed
// check: the caller goes on only when this object saw one, whatever the page
// does.
class MasterPasswordCheck : public XPageOpera
{
    Q_OBJECT
public:
    MasterPasswordCheck();
    ~MasterPasswordCheck() override;

    bool passed() const { return m_passed; }

    // Shows the page modally over parent with the text of messageKey (a page
    // text key that says why) and returns whether the master password was
    // given.
    static bool ask(QWidget* parent, const QString& messageKey);

    static const QString kOperationName;
    static const QString kPage;

public slots:
    // Whether strPSW is the open vault's master password.
    bool checkMasterPassword(QString strPSW);
    // The vault's e-mail address, for the page to show.
    QString vaultEmail();

private:
    bool m_passed = false;
};
