#pragma once

#include <X11/Xlib.h>

#include <functional>

class FX11WindowFacts;

// The applications' own top-level windows of each screen, topmost first. A window manager takes each window
// it manages into a frame of its own below the root; such a window counts, never its frame. A root child
// that holds no managed window is top-level itself: every window on a desktop without a manager, and the
// windows a manager leaves alone (unmapped, override-redirect).
class FX11TopLevelWindows
{
public:
	// Hands each top-level window to OnWindow, until OnWindow returns false; false then, true when every
	// window was handed over. With each window come the facts gathered at once for the windows handed over
	// around it, which hold it whenever it was known ahead; they stay valid while OnWindow runs. Call it with
	// an FX11ErrorTrap in place.
	static bool Visit(Display* Connection, const std::function<bool(Window, FX11WindowFacts&)>& OnWindow);
};
