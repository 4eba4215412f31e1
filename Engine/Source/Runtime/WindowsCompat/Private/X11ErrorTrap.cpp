#include "X11ErrorTrap.h"

namespace
{
int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

// Xlib's own handler prints "XIO: fatal IO error" before the connection's exit handler runs.
int IgnoreXIOError(Display*)
{
	return 0;
}
}

FX11ErrorTrap::FX11ErrorTrap()
	: PreviousErrorHandler(XSetErrorHandler(IgnoreXError)), PreviousIOErrorHandler(XSetIOErrorHandler(IgnoreXIOError))
{
}

FX11ErrorTrap::~FX11ErrorTrap()
{
	XSetIOErrorHandler(PreviousIOErrorHandler);
	XSetErrorHandler(PreviousErrorHandler);
}
