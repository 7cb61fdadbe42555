#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebElement>
#include <QWebView>

class QWebFrame;

// Base of every script operation object: its object name is the name pages
// ask GetOperate for, its public slots are the page contract. Created without
// a parent; the window whose operation list holds it deletes it.
class KxJsOperateBase : public QObject
{
    Q_OBJECT
public:
    explicit KxJsOperateBase(QWebView* view = nullptr);
    ~KxJsOperateBase() override;

    QWebView* webView() const { return m_view; }
    void setWebView(QWebView* view) { m_view = view; }

    // Runs script in view's main frame with every backslash doubled first (so
    // native paths can be written into the script as they are). Invalid when
    // there is no page or frame. Never pass it text built from data.
    static QVariant EvaluateJavaScript(QWebView* view, const QString& script);
    // The first element matching id ("#" put in front when missing).
    static QWebElement FindElementById(QWebFrame* frame, const QString& id);
    // The value of the element "#id".
    static QVariant GetElementValue(QWebView* view, const QString& id);
    // Sets the element "#id": a bool checks or unchecks it, a text becomes its
    // value (passed as a quoted literal, never as code); other types do nothing.
    static void SetElementValue(QWebView* view, const QString& id, const QVariant& value);
    // The plain text of the element found by FindElementById, "" when none.
    static QString GetElementText(QWebView* view, const QString& id);
    // <, >, & and " as entities; everything else copied.
    static QString HtmlEscape(const QString& text);

private:
    QPointer<QWebView> m_view;
};
