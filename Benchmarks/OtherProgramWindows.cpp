/*
 * Fills the display with mapped windows that carry this process's id, and lets a caller wait until
 * the window manager has taken them in. The constructor's connection owns the windows, so they
 * vanish when the destructor closes it. The static wait opens a connection of its own and polls
 * the root window's client list.
 */
#include "OtherProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace
{
// Bounds the wait for the window manager, as a guard against a hanging benchmark.
constexpr int ManagedPolls = 2000;
// With 2000 polls this bounds the sleeping at 2000 * 5 ms = 10 seconds.
constexpr useconds_t PollMicroseconds = 5000;
}

FOtherProgramWindows::FOtherProgramWindows(int Count) : Connection(XOpenDisplay(nullptr))
{
	if (!Connection)
	{
		return;
	}
	const Atom PidAtom = XInternAtom(Connection, "_NET_WM_PID", False);
	// Xlib takes format 32 property data as an array of longs, even where a long has 64 bits.
	const unsigned long Pid = static_cast<unsigned long>(::getpid());
	for (int Index = 0; Index < Count; ++Index)
	{
		const Window Id = XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 50, 30, 0, 0, 0);
		XChangeProperty(Connection, Id, PidAtom, XA_CARDINAL, 32, PropModeReplace,
			reinterpret_cast<const unsigned char*>(&Pid), 1);
		// A place of its own spares the manager's search for a free spot, which grows with the windows shown.
		XSizeHints Place{};
		Place.flags = USPosition;
		XSetWMNormalHints(Connection, Id, &Place);
		XMapWindow(Connection, Id);
	}
	// Xlib buffers requests; this sends them and returns once the server has processed them.
	XSync(Connection, False);
}

FOtherProgramWindows::~FOtherProgramWindows()
{
	if (Connection)
	{
		XCloseDisplay(Connection);
	}
}

bool FOtherProgramWindows::WaitUntilManaged(int Count)
{
	Display* Watcher = XOpenDisplay(nullptr);
	if (!Watcher)
	{
		return false;
	}
	const Atom ClientList = XInternAtom(Watcher, "_NET_CLIENT_LIST", False);
	bool bManaged = false;
	for (int Poll = 0; Poll < ManagedPolls && !bManaged; ++Poll)
	{
		Atom Type = None;
		int Format = 0;
		unsigned long Items = 0;
		unsigned long After = 0;
		unsigned char* Data = nullptr;
		if (XGetWindowProperty(Watcher, DefaultRootWindow(Watcher), ClientList, 0, 1 << 16, False, XA_WINDOW, &Type,
				&Format, &Items, &After, &Data) == Success)
		{
			bManaged = Items == static_cast<unsigned long>(Count);
		}
		if (Data)
		{
			XFree(Data);
		}
		if (!bManaged)
		{
			::usleep(PollMicroseconds);
		}
	}
	XCloseDisplay(Watcher);
	return bManaged;
}
