#pragma once

// Whether a window can show see-through parts. On X11 that needs a running
// compositing manager: without one the transparent pixels of a translucent
// window come out black (or as whatever was there). Elsewhere windows are
// always composited. A window decides when it is made: made without
// translucency it is drawn opaque, and its page draws square corners that fill
// it to the edge.
namespace Translucency {

bool available();
// Makes available() answer this from now on (a test without a compositor,
// or with one); -1 asks the platform again.
void force(int available);

} // namespace Translucency
