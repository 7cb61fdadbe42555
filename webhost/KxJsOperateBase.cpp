#include "webhost/KxJsOperateBase.h"

#include "webhost/ScriptText.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

QWebFrame* mainFrameOf(QWebView* view)
{
    if (!view || !view->page()) {
        return nullptr;
    }
    return view->page()->mainFrame();
}

QWebElement elementWithHash(QWebView* view, const QString& id)
{
    QWebFrame* frame = mainFrameOf(view);
    if (!frame) {
        return QWebElement();
    }
    return frame->findFirstElement(QLatin1Char('#') + id);
}

} // namespace

KxJsOperateBase::KxJsOperateBase(QWebView* view)
    : QObject(nullptr)
    , m_view(view)
{
}

KxJsOperateBase::~KxJsOperateBase() = default;

QVariant KxJsOperateBase::EvaluateJavaScript(QWebView* view, const QString& script)
{
    QWebFrame* frame = mainFrameOf(view);
    if (!frame) {
        return QVariant();
    }
    QString text = script;
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return frame->evaluateJavaScript(text);
}

QWebElement KxJsOperateBase::FindElementById(QWebFrame* frame, const QString& id)
{
    if (!frame) {
        return QWebElement();
    }
    const QString selector = id.startsWith(QLatin1Char('#')) ? id : QLatin1Char('#') + id;
    return frame->findFirstElement(selector);
}

QVariant KxJsOperateBase::GetElementValue(QWebView* view, const QString& id)
{
    QWebElement element = elementWithHash(view, id);
    if (element.isNull()) {
        return QVariant();
    }
    return element.evaluateJavaScript(QStringLiteral("this.value"));
}

void KxJsOperateBase::SetElementValue(QWebView* view, const QString& id, const QVariant& value)
{
    QWebElement element = elementWithHash(view, id);
    if (element.isNull()) {
        return;
    }
    if (value.type() == QVariant::Bool) {
        element.evaluateJavaScript(value.toBool() ? QStringLiteral("this.checked = 'checked'")
                                                  : QStringLiteral("this.checked = ''"));
    } else if (value.type() == QVariant::String) {
        element.evaluateJavaScript(QStringLiteral("this.value = ") + ScriptText::quoted(value.toString()));
    }
}

QString KxJsOperateBase::GetElementText(QWebView* view, const QString& id)
{
    const QWebElement element = FindElementById(mainFrameOf(view), id);
    return element.isNull() ? QString() : element.toPlainText();
}

QString KxJsOperateBase::HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(int(text.size() * 1.1));
    for (const QChar c : text) {
        if (c == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('&')) {
            out += QLatin1String("&amp;");
        } else if (c == QLatin1Char('"')) {
            out += QLatin1String("&quot;");
        } else {
            out += c;
        }
    }
    out.squeeze();
    return out;
}
