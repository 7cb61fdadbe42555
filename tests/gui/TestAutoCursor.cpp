#include "gui/AutoCursor.h"
#include "util/TestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

class TestAutoCursor : public QObject
{
    Q_OBJECT
private slots:
    void restoresWindow();
};

void TestAutoCursor::restoresWindow()
{
    {
        AutoCursor cursor;
        QVERIFY(QApplication::overrideCursor());
    }
    QVERIFY(!QApplication::overrideCursor());

    QWidget window;
    auto* second = new QLineEdit(&window);
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    field->setFocus();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    {
        AutoCursor cursor;
        QVERIFY(!window.isEnabled());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(QApplication::focusWidget() != field);
    }
    QVERIFY(window.isEnabled());
    // The keys go where they went before (disabling the window took them away).
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    QVERIFY(second->text().isEmpty());
}

QUIVERLOCK_TEST_MAIN(TestAutoCursor)
#include "TestAutoCursor.moc"
