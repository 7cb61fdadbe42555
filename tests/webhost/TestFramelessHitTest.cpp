#include "util/TestHome.h"
#include "webhost/FramelessHitTest.h"

#include <QApplication>
#include <QTest>

using namespace FramelessHitTest;

class TestFramelessHitTest : public QObject
{
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
    void edgesAndCursors_data();
    void edgesAndCursors();
};

void TestFramelessHitTest::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("resizeable");
    QTest::addColumn<int>("hit");
    const QSize s(400, 400);
    QTest::newRow("5 from left, 200 down: client") << QPoint(5, 200) << s << false << true << int(Client);
    QTest::newRow("2 from left: left") << QPoint(2, 200) << s << false << true << int(Left);
    QTest::newRow("3 from left: client") << QPoint(3, 200) << s << false << true << int(Client);
    QTest::newRow("5, 5: top-left") << QPoint(5, 5) << s << false << true << int(TopLeft);
    QTest::newRow("10, 10: top-left") << QPoint(10, 10) << s << false << true << int(TopLeft);
    QTest::newRow("11, 2: top") << QPoint(11, 2) << s << false << true << int(Top);
    QTest::newRow("11, 10: client") << QPoint(11, 10) << s << false << true << int(Client);
    QTest::newRow("bottom-left starts at h-10") << QPoint(10, 390) << s << false << true << int(BottomLeft);
    QTest::newRow("h-11 on the left band is left") << QPoint(2, 389) << s << false << true << int(Left);
    QTest::newRow("h-11 inside is client") << QPoint(5, 389) << s << false << true << int(Client);
    QTest::newRow("top-right starts at w-10") << QPoint(390, 10) << s << false << true << int(TopRight);
    QTest::newRow("w-11 at the top is top") << QPoint(389, 2) << s << false << true << int(Top);
    QTest::newRow("bottom-right") << QPoint(390, 390) << s << false << true << int(BottomRight);
    QTest::newRow("last pixel corner") << QPoint(399, 399) << s << false << true << int(BottomRight);
    QTest::newRow("right band is 2 pixels") << QPoint(398, 200) << s << false << true << int(Right);
    QTest::newRow("w-3 is client") << QPoint(397, 200) << s << false << true << int(Client);
    QTest::newRow("bottom band is 2 pixels") << QPoint(200, 398) << s << false << true << int(Bottom);
    QTest::newRow("h-3 is client") << QPoint(200, 397) << s << false << true << int(Client);
    QTest::newRow("top band is 3 pixels") << QPoint(200, 2) << s << false << true << int(Top);
    QTest::newRow("y 3 is client") << QPoint(200, 3) << s << false << true << int(Client);
    QTest::newRow("left wins over bottom band")
        << QPoint(2, 399) << QSize(400, 400) << false << true << int(BottomLeft);
    QTest::newRow("tiny window: top-left first") << QPoint(5, 5) << QSize(12, 12) << false << true << int(TopLeft);
    QTest::newRow("maximised: client at the corner") << QPoint(0, 0) << s << true << true << int(Client);
    QTest::newRow("maximised: client on the edge") << QPoint(399, 200) << s << true << true << int(Client);
    QTest::newRow("fixed size: client at the corner") << QPoint(0, 0) << s << false << false << int(Client);
    QTest::newRow("fixed size: client on the edge") << QPoint(2, 200) << s << false << false << int(Client);
}

void TestFramelessHitTest::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(bool, maximised);
    QFETCH(bool, resizeable);
    QFETCH(int, hit);
    QCOMPARE(int(FramelessHitTest::hitTest(pos, size, maximised, resizeable)), hit);
}

void TestFramelessHitTest::edgesAndCursors_data()
{
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("cursor");
    QTest::newRow("client") << int(Client) << 0 << int(Qt::ArrowCursor);
    QTest::newRow("left") << int(Left) << int(Qt::LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << int(Right) << int(Qt::RightEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("top") << int(Top) << int(Qt::TopEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << int(Bottom) << int(Qt::BottomEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("top-left") << int(TopLeft) << int(Qt::TopEdge | Qt::LeftEdge) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << int(BottomRight) << int(Qt::BottomEdge | Qt::RightEdge)
                                  << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << int(TopRight) << int(Qt::TopEdge | Qt::RightEdge) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << int(BottomLeft) << int(Qt::BottomEdge | Qt::LeftEdge) << int(Qt::SizeBDiagCursor);
}

void TestFramelessHitTest::edgesAndCursors()
{
    QFETCH(int, hit);
    QFETCH(int, edges);
    QFETCH(int, cursor);
    QCOMPARE(int(edgesFor(Hit(hit))), edges);
    QCOMPARE(int(cursorFor(Hit(hit))), cursor);
}

QUIVERLOCK_TEST_MAIN(TestFramelessHitTest)
#include "TestFramelessHitTest.moc"
