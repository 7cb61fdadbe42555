#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// Edge and corner hit-testing of the frameless windows: which part of the
// window a point lies on, and what that means for resizing.
namespace FramelessHitTest {

// The hit codes, with the values the window manager protocol gives them.
enum Hit {
    Client = 1,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// pos is relative to the window's top-left corner. Corners react in an
// 11-pixel square, edges in a 3-pixel band (2 pixels on the right and bottom,
// counted from the last pixel); a maximised or fixed-size window is all client.
Hit hitTest(const QPoint& pos, const QSize& size, bool maximised, bool resizeable);

// The window edges that a press on hit resizes (none for Client).
Qt::Edges edgesFor(Hit hit);

// The cursor shown over hit.
Qt::CursorShape cursorFor(Hit hit);

} // namespace FramelessHitTest
