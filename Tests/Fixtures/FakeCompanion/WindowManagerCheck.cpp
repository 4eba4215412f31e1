/*
 * Asks the root window for the property a window manager sets there, over the caller's connection
 * or one opened just for the question.
 */
#include "WindowManagerCheck.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool HasWindowManager(Display* Connection)
{
	const Atom Check = XInternAtom(Connection, "_NET_SUPPORTING_WM_CHECK", True);
	if (Check == None)
	{
		return false;
	}
	Atom Type = 0;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* Data = nullptr;
	// Success also covers an absent or differently typed property, which yields no items, so the
	// count decides.
	const bool bSet = XGetWindowProperty(Connection, DefaultRootWindow(Connection), Check, 0, 1, False, XA_WINDOW,
		&Type, &Format, &Count, &BytesAfter, &Data) == Success && Data && Count == 1;
	if (Data)
	{
		XFree(Data);
	}
	return bSet;
}

bool HasWindowManager()
{
	Display* Connection = XOpenDisplay(nullptr);
	if (!Connection)
	{
		return false;
	}
	const bool bManaged = HasWindowManager(Connection);
	XCloseDisplay(Connection);
	return bManaged;
}
