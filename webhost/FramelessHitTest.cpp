#include "webhost/FramelessHitTest.h"

namespace FramelessHitTest {

namespace {
constexpr int kCorner = 11;
constexpr int kNearEdge = 3;
constexpr int kFarCorner = 10;
constexpr int kFarEdge = 2;
} // namespace

Hit hitTest(const QPoint& pos, const QSize& size, bool maximised, bool resizeable)
{
    if (!resizeable || maximised) {
        return Client;
    }
    const int dx = pos.x();
    const int dy = pos.y();
    const int w = size.width();
    const int h = size.height();
    if (dx < kCorner && dy < kCorner) {
        return TopLeft;
    }
    if (dx < kCorner && dy >= h - kFarCorner) {
        return BottomLeft;
    }
    if (dx < kNearEdge) {
        return Left;
    }
    if (dx >= w - kFarCorner && dy < kCorner) {
        return TopRight;
    }
    if (dx >= w - kFarCorner && dy >= h - kFarCorner) {
        return BottomRight;
    }
    if (dx >= w - kFarEdge) {
        return Right;
    }
    if (dy >= h - kFarEdge) {
        return Bottom;
    }
    if (dy < kNearEdge) {
        return Top;
    }
    return Client;
}

Qt::Edges edgesFor(Hit hit)
{
    switch (hit) {
    case Left:
        return Qt::LeftEdge;
    case Right:
        return Qt::RightEdge;
    case Top:
        return Qt::TopEdge;
    case Bottom:
        return Qt::BottomEdge;
    case TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Client:
        break;
    }
    return Qt::Edges();
}

Qt::CursorShape cursorFor(Hit hit)
{
    switch (hit) {
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Client:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace FramelessHitTest
