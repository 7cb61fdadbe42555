#pragma once

#include <QWebPage>

class XWebPageExtension;

// The page of every window: script dialogs, the long-script hook, the error
// page, and the rule that pages come only from the program's resources.
class XWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit XWebPage(QObject* parent = nullptr);
    ~XWebPage() override;

    // Installs ext (the page takes it over and deletes the previous one).
    void setExtensionHandler(XWebPageExtension* ext);
    XWebPageExtension* extensionHandler() const { return m_extension; }

    bool extension(Extension ext, const ExtensionOption* option = nullptr, ExtensionReturn* output = nullptr) override;
    bool supportsExtension(Extension ext) const override;

    // Whether a window may show url: the program's pages ("qrc:/App/..."),
    // data: addresses and the blank page.
    static bool isAppPageUrl(const QUrl& url);
    // Whether url is one of the program's own pages ("qrc:/App/..."), the
    // only pages that may reach native code.
    static bool isOwnPageUrl(const QUrl& url);
    // The text of the error page for a failed load.
    static QString errorPageText(const QUrl& url, ErrorDomain domain, int error, const QString& errorString);

signals:
    void SigJavaScriptInterrupted();

public slots:
    // Reports a long-running script and lets events run for a moment; the
    // script is never stopped.
    bool shouldInterruptJavaScript() override;

protected:
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& msg) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& msg, const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;

private:
    QWidget* dialogParent() const;
    QString dialogTitle() const;

    XWebPageExtension* m_extension = nullptr;
};
