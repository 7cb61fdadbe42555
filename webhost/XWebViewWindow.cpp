#include "webhost/XWebViewWindow.h"

#include "gui/DialogHooks.h"
#include "gui/GuiUtils.h"
#include "gui/Translucency.h"
#include "support/AppConstants.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "webhost/SystemBrowser.h"
#include "webhost/XWebPage.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>
#include <QWindow>

const QString XWebViewWindow::kWindowName = QStringLiteral("XBXWebViewWindow");
const QString XWebViewWindow::kViewName = QStringLiteral("XBXWebView");
const QString XWebViewWindow::kLayoutName = QStringLiteral("XBXWebViewGridLayout");
const QString XWebViewWindow::kExternalName = QStringLiteral("xbxexternal");
const QString XWebViewWindow::kParentTopName = QStringLiteral("parent_top");
const QString XWebViewWindow::kParentUpName = QStringLiteral("parent_up");

namespace {

constexpr int kPageLoadTimeoutMs = 10000;
constexpr int kBusyScriptEventsMs = 42;
constexpr int kHiddenRepaintMs = 1000;
const QString kMainWindowMarker = QStringLiteral(" Main Window");
const QString kPasswordInputs = QStringLiteral("input[type=password]");
const QString kFormWidthId = QStringLiteral("#XBXFormWidth");
const QString kFormHeightId = QStringLiteral("#XBXFormHeight");
constexpr int kMinPageSide = 100;

// The view at the centre of widget, if that is where its web view sits.
QWebView* centralWebView(QWidget* widget)
{
    if (!widget) {
        return nullptr;
    }
    // A window that has never been shown (started into the tray) has not laid
    // out its children yet.
    if (QLayout* layout = widget->layout()) {
        layout->activate();
    }
    return qobject_cast<QWebView*>(widget->childAt(widget->width() / 2, widget->height() / 2));
}

QWidget* findMainWindow()
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName().contains(kMainWindowMarker)) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

XWebViewWindow::XWebViewWindow(QWidget* parent)
    : QWidget(parent)
    , m_parent(parent)
{
    setObjectName(kWindowName);
    // A window that shows in the task bar, the window list or a screen reader
    // names the program, not its class.
    setWindowTitle(AppConstants::kProductName);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAcceptDrops(false);
    // Without a compositor a translucent window's see-through parts come out
    // black: such a window is opaque and its page fills it (WinIsTranslucent).
    m_translucent = Translucency::available();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_InputMethodEnabled, true);

    m_view = new QWebView(this);
    m_view->setObjectName(kViewName);
    m_view->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    m_view->setAcceptDrops(false);
    m_view->setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    m_view->setStyleSheet(m_translucent ? QStringLiteral("#XBXWebView{background:transparent;}")
                                        : QStringLiteral("#XBXWebView{background:#ffffff;}"));
    setStyleSheet(QStringLiteral("QToolTip{min-height:20px;}"));

    QWebSettings* settings = QWebSettings::globalSettings();
    const QWebSettings::WebAttribute attributes[] = {
        QWebSettings::JavascriptEnabled,
        QWebSettings::SpatialNavigationEnabled,
        QWebSettings::LinksIncludedInFocusChain,
        QWebSettings::PluginsEnabled,
        QWebSettings::JavascriptCanOpenWindows,
        QWebSettings::LocalContentCanAccessRemoteUrls,
        QWebSettings::LocalContentCanAccessFileUrls,
        QWebSettings::JavascriptCanAccessClipboard,
        QWebSettings::AutoLoadImages,
    };
    for (const QWebSettings::WebAttribute attribute : attributes) {
        settings->setAttribute(attribute, true);
    }

    m_page = new XWebPage(this);
    m_view->setPage(m_page);
    m_page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);

    connect(m_page, &QWebPage::frameCreated, this, &XWebViewWindow::onFrameCreated);
    connect(m_page, &XWebPage::SigJavaScriptInterrupted, this, &XWebViewWindow::onJavaScriptInterrupted);
    connect(m_view, &QWebView::loadStarted, this, &XWebViewWindow::StartedDo);
    connect(m_view, &QWebView::loadFinished, this, &XWebViewWindow::FinishedDo);
    connect(m_view, &QWebView::linkClicked, this, &XWebViewWindow::onLinkClicked);
    connect(m_page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &XWebViewWindow::SetupWindowObject);

    m_layout = new QGridLayout(this);
    m_layout->setObjectName(kLayoutName);
    m_layout->setSpacing(0);
    m_layout->setVerticalSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_view, 0, 0, 1, 1);

    m_view->installEventFilter(this);
    m_page->installEventFilter(this);
    m_page->mainFrame()->installEventFilter(this);
}

XWebViewWindow::~XWebViewWindow()
{
    closeChildWindow();
    const auto operations = m_operations;
    m_operations.clear();
    for (const QPointer<QObject>& op : operations) {
        delete op.data();
    }
}

QString XWebViewWindow::FormatToolTip(QWidget* w)
{
    if (!w) {
        return QString();
    }
    QString tip = w->toolTip();
    if (!tip.isEmpty()) {
        tip.replace(QLatin1String("\n"), QLatin1String("<br />"));
        w->setToolTip(tip);
    }
    return tip;
}

bool XWebViewWindow::AddOperate(QObject* op)
{
    if (!op) {
        return false;
    }
    const QString name = op->objectName().toUpper();
    for (const QPointer<QObject>& listed : qAsConst(m_operations)) {
        if (listed && listed->objectName().toUpper() == name) {
            return false;
        }
    }
    m_operations.append(op);
    return true;
}

QObject* XWebViewWindow::GetOperate(QString OperateName)
{
    const QString name = OperateName.toUpper();
    for (const QPointer<QObject>& op : qAsConst(m_operations)) {
        if (op && op->objectName().toUpper() == name) {
            return op;
        }
    }
    return nullptr;
}

QList<QObject*> XWebViewWindow::operations() const
{
    QList<QObject*> list;
    for (const QPointer<QObject>& op : m_operations) {
        if (op) {
            list.append(op);
        }
    }
    return list;
}

void XWebViewWindow::SetPageExtension(XWebPageExtension* ext)
{
    m_page->setExtensionHandler(ext);
}

void XWebViewWindow::SetupWindowObject()
{
    QWebFrame* frame = qobject_cast<QWebFrame*>(sender());
    if (!frame) {
        frame = m_page->mainFrame();
    }
    // Native code is reached only from the program's own page in the main
    // frame: a child frame, a data: page or any other address gets nothing.
    if (!frame || frame != m_page->mainFrame() || !XWebPage::isOwnPageUrl(frame->url())) {
        return;
    }
    frame->addToJavaScriptWindowObject(kExternalName, this);
    publishParentFrames(frame);
}

void XWebViewWindow::publishParentFrames(QWebFrame* target)
{
    if (!target) {
        return;
    }
    if (parent()) {
        if (QWebView* top = centralWebView(findMainWindow())) {
            target->addToJavaScriptWindowObject(kParentTopName, top->page()->mainFrame());
        }
    }
    if (QWebView* up = centralWebView(parentWidget())) {
        target->addToJavaScriptWindowObject(kParentUpName, up->page()->mainFrame());
    }
}

void XWebViewWindow::onFrameCreated(QWebFrame* frame)
{
    if (frame) {
        connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &XWebViewWindow::SetupWindowObject);
    }
}

void XWebViewWindow::SetWinResizeable(bool bResizeale)
{
    m_resizeable = bResizeale;
}

void XWebViewWindow::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void XWebViewWindow::HideWin()
{
    hide();
}

void XWebViewWindow::MiniSizeWin()
{
    m_savedGeometry = saveGeometry();
    showMinimized();
}

void XWebViewWindow::MoveWin()
{
    if (m_maximised) {
        return;
    }
    if (QWindow* window = windowHandle()) {
        window->startSystemMove();
    }
}

void XWebViewWindow::ShowMaxWin()
{
    m_maximised = true;
    m_savedGeometry = saveGeometry();
    showMaximized();
    QScreen* screen = QGuiApplication::screenAt(pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        setGeometry(screen->availableGeometry());
    }
}

void XWebViewWindow::ShowRestoreWin()
{
    restoreGeometry(m_savedGeometry);
    m_maximised = false;
}

void XWebViewWindow::RestoreWinFromHidden()
{
    showNormal();
    QCoreApplication::processEvents();
    if (m_maximised) {
        ShowMaxWin();
    }
    activateWindow();
    raise();
}

void XWebViewWindow::CloseWin(int iResult)
{
    m_closeRequested = true;
    m_result = iResult;
    close();
}

void XWebViewWindow::OpenNewWin(QString strUrl)
{
    SystemBrowser::openLink(QUrl(strUrl));
}

void XWebViewWindow::ResizeWin(int w, int h)
{
    setGeometry(rect().left(), rect().top(), w, h);
}

void XWebViewWindow::ResizeWin()
{
    const QSize size = ComputePageSize();
    ResizeWin(size.width(), size.height());
}

void XWebViewWindow::gotoUrl(QString strUrl)
{
    m_view->load(QUrl(strUrl));
}

void XWebViewWindow::PasswordInputFocus(bool)
{
    // The event filter keeps input-method text out of password fields.
}

QString XWebViewWindow::GetClipboardText()
{
    return QApplication::clipboard()->text();
}

void XWebViewWindow::SetClipboardText(QString strText)
{
    QApplication::clipboard()->setText(strText);
}

QFileDialog::Options XWebViewWindow::fileDialogOptions(const QString& options)
{
    static const std::pair<const char*, QFileDialog::Option> kNames[] = {
        { "ShowDirsOnly", QFileDialog::ShowDirsOnly },
        { "DontResolveSymlinks", QFileDialog::DontResolveSymlinks },
        { "DontConfirmOverwrite", QFileDialog::DontConfirmOverwrite },
        // The sheet flag (0x8) only means something on macOS; its enumerator is deprecated.
        { "DontUseSheet", static_cast<QFileDialog::Option>(0x8) },
        { "DontUseNativeDialog", QFileDialog::DontUseNativeDialog },
        { "ReadOnly", QFileDialog::ReadOnly },
        { "HideNameFilterDetails", QFileDialog::HideNameFilterDetails },
        { "DontUseCustomDirectoryIcons", QFileDialog::DontUseCustomDirectoryIcons },
    };
    QFileDialog::Options flags;
    for (const auto& name : kNames) {
        if (options.contains(QLatin1String(name.first), Qt::CaseSensitive)) {
            flags |= name.second;
        }
    }
    return flags;
}

QString XWebViewWindow::startFolder(const QString& dir)
{
    // A page that names no folder (or a relative one) would get the program's
    // working folder: the user's documents folder, else the home folder.
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir)) {
        return dir;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString base = !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    return dir.isEmpty() ? base : QDir(base).filePath(dir);
}

QString XWebViewWindow::fileDialog(bool save, const QString& caption, const QString& dir, const QString& filter,
                                   const QString& selectedFilter, const QString& options)
{
    QWidget* parent = GuiUtils::ActiveWidget();
    QString chosenFilter = selectedFilter;
    const QFileDialog::Options flags = fileDialogOptions(options);
    const QString start = startFolder(dir);
    return save ? DialogHooks::getSaveFileName(parent, caption, start, filter, &chosenFilter, flags)
                : DialogHooks::getOpenFileName(parent, caption, start, filter, &chosenFilter, flags);
}

QString XWebViewWindow::getOpenFileName(QString caption, QString dir, QString filter, QString selectedFilter,
                                        QString options)
{
    return fileDialog(false, caption, dir, filter, selectedFilter, options);
}

QString XWebViewWindow::getOpenFileName(QString caption, QString dir, QString filter, QString selectedFilter)
{
    return fileDialog(false, caption, dir, filter, selectedFilter, QString());
}

QString XWebViewWindow::getOpenFileName(QString caption, QString dir, QString filter)
{
    return fileDialog(false, caption, dir, filter, QString(), QString());
}

QString XWebViewWindow::getOpenFileName(QString caption, QString dir)
{
    return fileDialog(false, caption, dir, QString(), QString(), QString());
}

QString XWebViewWindow::getOpenFileName(QString caption)
{
    return fileDialog(false, caption, QString(), QString(), QString(), QString());
}

QString XWebViewWindow::getOpenFileName()
{
    return fileDialog(false, QString(), QString(), QString(), QString(), QString());
}

QString XWebViewWindow::getSaveFileName(QString caption, QString dir, QString filter, QString selectedFilter,
                                        QString options)
{
    return fileDialog(true, caption, dir, filter, selectedFilter, options);
}

QString XWebViewWindow::getSaveFileName(QString caption, QString dir, QString filter, QString selectedFilter)
{
    return fileDialog(true, caption, dir, filter, selectedFilter, QString());
}

QString XWebViewWindow::getSaveFileName(QString caption, QString dir, QString filter)
{
    return fileDialog(true, caption, dir, filter, QString(), QString());
}

QString XWebViewWindow::getSaveFileName(QString caption, QString dir)
{
    return fileDialog(true, caption, dir, QString(), QString(), QString());
}

QString XWebViewWindow::getSaveFileName(QString caption)
{
    return fileDialog(true, caption, QString(), QString(), QString(), QString());
}

QString XWebViewWindow::getSaveFileName()
{
    return fileDialog(true, QString(), QString(), QString(), QString(), QString());
}

void XWebViewWindow::invokeUpdateWebView()
{
    QCoreApplication::postEvent(m_page, new QEvent(QEvent::UpdateRequest));
    QCoreApplication::postEvent(m_view, new QEvent(QEvent::UpdateRequest));
    const QPointF kickAt(10, 10);
    QCoreApplication::postEvent(m_view,
                                new QMouseEvent(QEvent::MouseMove, kickAt, Qt::NoButton, Qt::NoButton, Qt::NoModifier),
                                Qt::LowEventPriority);
    QCoreApplication::postEvent(this,
                                new QMouseEvent(QEvent::MouseMove, kickAt, Qt::NoButton, Qt::NoButton, Qt::NoModifier),
                                Qt::LowEventPriority);
}

void XWebViewWindow::continueUpdateWebView()
{
    if (isVisible() && !isMinimized()) {
        return;
    }
    invokeUpdateWebView();
    QTimer::singleShot(kHiddenRepaintMs, this, &XWebViewWindow::continueUpdateWebView);
}

void XWebViewWindow::SetMenuItemText(int type, QString strItemText, QString strIconName)
{
    if (type < 0 || type >= QWebPage::WebActionCount) {
        return;
    }
    QAction* action = m_page->action(static_cast<QWebPage::WebAction>(type));
    if (!action) {
        return;
    }
    action->setText(strItemText);
    if (!strIconName.isEmpty()) {
        action->setIcon(QIcon(strIconName));
    }
}

void XWebViewWindow::SetMenuItemText(int type, QString strItemText)
{
    SetMenuItemText(type, strItemText, QString());
}

bool XWebViewWindow::WinIsTranslucent()
{
    return m_translucent;
}

void XWebViewWindow::FitWinToPage(int w, int h)
{
    if (w <= 0 || h <= 0) {
        return;
    }
    QRect r(geometry().topLeft(), QSize(w, h));
    QScreen* screen = QGuiApplication::screenAt(r.topLeft());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen && isVisible()) {
        const QRect free = screen->availableGeometry();
        r.moveRight(qMin(r.right(), free.right()));
        r.moveBottom(qMin(r.bottom(), free.bottom()));
        r.moveTopLeft(QPoint(qMax(r.left(), free.left()), qMax(r.top(), free.top())));
    }
    setGeometry(r);
}

void XWebViewWindow::StartedDo()
{
    m_pageLoaded = false;
}

void XWebViewWindow::FinishedDo(bool ok)
{
    // Without query and fragment, which may carry what a page passed along.
    KAZ_LOG_DEBUG(QStringLiteral("page %1 %2")
                      .arg(m_view->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(),
                           ok ? QStringLiteral("loaded") : QStringLiteral("failed to load"))
                      .toLocal8Bit()
                      .constData());
    m_view->setFocus(Qt::ActiveWindowFocusReason);
    m_pageLoaded = true;
    emit exitwait();
}

bool XWebViewWindow::onShouldInterruptJavaScript()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, kBusyScriptEventsMs);
    return false;
}

void XWebViewWindow::onLinkClicked(QUrl url)
{
    SystemBrowser::openLink(url);
}

void XWebViewWindow::onJavaScriptInterrupted()
{
    OnPageScriptBusy();
}

void XWebViewWindow::WaitForPageLoad()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_pageLoaded && clock.elapsed() < kPageLoadTimeoutMs) {
        QEventLoop loop;
        connect(this, &XWebViewWindow::exitwait, &loop, &QEventLoop::quit);
        QTimer::singleShot(int(kPageLoadTimeoutMs - clock.elapsed()), &loop, &QEventLoop::quit);
        if (loop.exec() < 0) {
            break; // the application is quitting
        }
    }
    invokeUpdateWebView();
}

QSize XWebViewWindow::ComputePageSize() const
{
    QWebFrame* frame = m_page->mainFrame();
    const QWebElement height = frame->findFirstElement(kFormHeightId);
    const QWebElement width = frame->findFirstElement(kFormWidthId);
    if (!height.isNull() && !width.isNull()) {
        const int h = QWebElement(height).evaluateJavaScript(QStringLiteral("this.value")).toInt();
        const int w = QWebElement(width).evaluateJavaScript(QStringLiteral("this.value")).toInt();
        if (h != 0) {
            return QSize(qMax(w, kMinPageSide), qMax(h, kMinPageSide));
        }
    }
    return frame->contentsSize();
}

void XWebViewWindow::ResizeToPageSize()
{
    const QSize size = ComputePageSize();
    setGeometry(rect().left(), rect().top(), size.width(), size.height());
}

void XWebViewWindow::ResizeToContents()
{
    const QSize size = m_page->mainFrame()->contentsSize();
    setGeometry(rect().left(), rect().top(), size.width(), size.height());
}

void XWebViewWindow::runScripts(const QStringList& scripts)
{
    QWebFrame* frame = m_page->mainFrame();
    for (const QString& script : scripts) {
        frame->evaluateJavaScript(script);
    }
}

void XWebViewWindow::showFocused()
{
    show();
    setFocusProxy(m_view);
    setFocus();
    activateWindow();
    invokeUpdateWebView();
    QCoreApplication::processEvents();
}

void XWebViewWindow::CenterOnScreen()
{
    QScreen* screen = QGuiApplication::screenAt(pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    QRect r = geometry();
    r.moveCenter(screen->geometry().center());
    move(r.topLeft());
}

FramelessHitTest::Hit XWebViewWindow::hitTestAt(const QPoint& pos) const
{
    return FramelessHitTest::hitTest(pos, size(), m_maximised, m_resizeable);
}

void XWebViewWindow::closeChildWindow()
{
    if (m_childWindow) {
        QWidget* child = m_childWindow;
        m_childWindow = nullptr;
        child->close();
        delete child;
    }
}

void XWebViewWindow::closeEvent(QCloseEvent* event)
{
    closeChildWindow();
    if (m_closeRequested) {
        event->accept();
    }
}

bool XWebViewWindow::filterInputMethod(QEvent* event)
{
    QWebFrame* frame = m_page->currentFrame();
    if (frame) {
        const QWebElementCollection fields = frame->findAllElements(kPasswordInputs);
        for (const QWebElement& field : fields) {
            if (field.hasFocus()) {
                return true;
            }
        }
    }
    const auto* im = static_cast<QInputMethodEvent*>(event);
    if (!im->commitString().isEmpty()) {
        QCoreApplication::postEvent(m_view, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(), false, 1));
    }
    return false;
}

bool XWebViewWindow::filterContextMenu(QEvent* event)
{
    if (!m_editMenu) {
        return false;
    }
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    const QWebHitTestResult hit = m_page->mainFrame()->hitTestContent(menuEvent->pos());
    if (hit.isContentEditable()) {
        m_page->updatePositionDependentActions(menuEvent->pos());
        QMenu* menu = new QMenu(m_view);
        menu->addAction(m_page->action(QWebPage::Cut));
        menu->addAction(m_page->action(QWebPage::Copy));
        menu->addAction(m_page->action(QWebPage::Paste));
        menu->addSeparator();
        menu->addAction(m_page->action(QWebPage::SelectAll));
        menu->addAction(m_page->action(QWebPage::DeleteEndOfWord));
        DialogHooks::execMenu(menu, menuEvent->globalPos());
        delete menu;
    } else if (menuEvent->reason() == QContextMenuEvent::Mouse) {
        // Elsewhere the program shows no menu of its own; the page hears the
        // right click ("contextmenu") and may show its own (a record's menu).
        // Pages handle the keyboard's menu keys themselves.
        m_page->swallowContextMenuEvent(menuEvent);
    }
    event->ignore();
    return true;
}

bool XWebViewWindow::filterMouse(QEvent* event)
{
    // Only real pointer events count: the repaint kick posts its own moves.
    if (!event->spontaneous()) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const FramelessHitTest::Hit hit = hitTestAt(m_view->mapTo(this, mouse->pos()));
    if (event->type() == QEvent::MouseMove) {
        if (mouse->buttons() != Qt::NoButton) {
            return false;
        }
        if (hit != FramelessHitTest::Client) {
            m_view->setCursor(FramelessHitTest::cursorFor(hit));
            m_cursorOverridden = true;
            return true;
        }
        if (m_cursorOverridden) {
            m_view->unsetCursor();
            m_cursorOverridden = false;
        }
        return false;
    }
    if (mouse->button() == Qt::LeftButton && hit != FramelessHitTest::Client) {
        if (QWindow* window = windowHandle()) {
            window->startSystemResize(FramelessHitTest::edgesFor(hit));
        }
        return true;
    }
    return false;
}

bool XWebViewWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        if (filterInputMethod(event)) {
            return true;
        }
        break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        QPoint at = help->pos();
        if (QWidget* w = qobject_cast<QWidget*>(watched)) {
            at = w->mapTo(this, at);
        }
        FormatToolTip(childAt(at));
        break;
    }
    case QEvent::Show:
        if (watched == m_view) {
            invokeUpdateWebView();
        }
        break;
    case QEvent::Hide:
        if (watched == m_view) {
            continueUpdateWebView();
        }
        break;
    case QEvent::ContextMenu:
        if (watched == m_view && filterContextMenu(event)) {
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        if (watched == m_view && filterMouse(event)) {
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
