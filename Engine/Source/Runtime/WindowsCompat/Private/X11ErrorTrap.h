#pragma once

#include <X11/Xlib.h>

// While it lives, X errors neither end the program nor are printed: a window may vanish at any moment, and
// the server may go away, and Xlib's default handlers would end the program for either. Calls read a
// failure from each request's status instead (see FX11Connection for a lost server).
class FX11ErrorTrap
{
public:
	FX11ErrorTrap();
	~FX11ErrorTrap();
	FX11ErrorTrap(const FX11ErrorTrap&) = delete;
	FX11ErrorTrap& operator=(const FX11ErrorTrap&) = delete;

private:
	XErrorHandler PreviousErrorHandler;
	XIOErrorHandler PreviousIOErrorHandler;
};
