#include "app/XMinisizeAnimationWin.h"

#include "gui/Translucency.h"
#include "support/AppConstants.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPropertyAnimation>

XMinisizeAnimationWin::XMinisizeAnimationWin(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_label(new QLabel(this))
{
    // Opaque without a compositor, like the window it shows shrinking.
    setAttribute(Qt::WA_TranslucentBackground, Translucency::available());
    setWindowTitle(AppConstants::kProductName);
    m_label->setScaledContents(true);
}

XMinisizeAnimationWin::~XMinisizeAnimationWin() = default;

void XMinisizeAnimationWin::animate(QWidget* source, const QRect& target, bool hideSource)
{
    if (!source) {
        close();
        return;
    }
    const QRect start = source->geometry();
    m_snapshot = source->grab();
    m_label->setPixmap(m_snapshot);
    setGeometry(start);
    QCoreApplication::processEvents();
    show();
    if (hideSource) {
        source->hide();
    }
    QCoreApplication::processEvents();

    QPropertyAnimation animation(this, "geometry");
    animation.setDuration(kDurationMs);
    animation.setStartValue(start);
    animation.setEndValue(target);
    QEventLoop loop;
    connect(&animation, &QPropertyAnimation::finished, this, &QWidget::close);
    connect(&animation, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    animation.start();
    loop.exec();
}

void XMinisizeAnimationWin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
}

void XMinisizeAnimationWin::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    deleteLater();
}
