#pragma once

#include <QObject>
#include <QWebPage>

// A replaceable handler for the page's extensions (the error page).
class XWebPageExtension : public QObject
{
    Q_OBJECT
public:
    explicit XWebPageExtension(QObject* parent = nullptr);
    ~XWebPageExtension() override;

    // Same meaning as QWebPage::extension.
    virtual bool extension(int ext, const QWebPage::ExtensionOption* option, QWebPage::ExtensionReturn* output) = 0;
};
