#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

// The few X requests the window calls are made of, each answering "nothing" when the window has gone or the
// server is lost. Call them with an FX11ErrorTrap in place.
class FX11Queries
{
public:
	// The children of a window, topmost first (the server lists them bottom to top).
	static std::vector<Window> Children(Display* Connection, Window Parent);
	// The parent of each window, all asked at once; none for the root or a window that has gone.
	static std::vector<std::optional<Window>> Parents(Display* Connection, const std::vector<Window>& Children);
	// The window's ICCCM state (WithdrawnState, NormalState, IconicState), which a window manager sets on each
	// application window it manages; none on a window it does not manage or without a manager.
	static std::optional<long> WmState(Display* Connection, Window Id);
	// A property holding windows (type WINDOW); none when the window does not have it.
	static std::optional<std::vector<Window>> WindowsProperty(Display* Connection, Window Id, const char* Name);
	// A property holding one CARDINAL; none when the window does not have it.
	static std::optional<unsigned long> CardinalProperty(Display* Connection, Window Id, const char* Name);
};
