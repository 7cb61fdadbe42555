#pragma once

#include "webhost/XWebPageExtension.h"

// Shows an empty page in place of the error page (used by the main window).
class XWebPageExtension_sub : public XWebPageExtension
{
    Q_OBJECT
public:
    explicit XWebPageExtension_sub(QObject* parent = nullptr);
    ~XWebPageExtension_sub() override;

    bool extension(int ext, const QWebPage::ExtensionOption* option, QWebPage::ExtensionReturn* output) override;

    static const QString kEmptyPage;
};
