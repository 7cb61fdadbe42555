#include "webhost/XWebPageExtension_sub.h"

const QString XWebPageExtension_sub::kEmptyPage = QStringLiteral("<html><body></body></html>");

XWebPageExtension_sub::XWebPageExtension_sub(QObject* parent)
    : XWebPageExtension(parent)
{
}

XWebPageExtension_sub::~XWebPageExtension_sub() = default;

bool XWebPageExtension_sub::extension(int ext, const QWebPage::ExtensionOption* option,
                                      QWebPage::ExtensionReturn* output)
{
    if (ext != QWebPage::ErrorPageExtension || !option || !output) {
        return false;
    }
    const auto* error = static_cast<const QWebPage::ErrorPageExtensionOption*>(option);
    auto* page = static_cast<QWebPage::ErrorPageExtensionReturn*>(output);
    page->baseUrl = error->url;
    page->content = kEmptyPage.toUtf8();
    return true;
}
