#include "gui/AutoCursor.h"
#include "util/TestHome.h"

#include <QApplication>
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
    window.show();
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    {
        AutoCursor cursor;
        QVERIFY(!window.isEnabled());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(window.isEnabled());
}

QUIVERLOCK_TEST_MAIN(TestAutoCursor)
#include "TestAutoCursor.moc"
