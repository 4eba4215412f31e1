// A stand-in for the companion program in tests: it shows the kind of window a test asks for, says "ready"
// on standard output once the X server has it, and then stays until it is killed. Meanwhile it answers
// every line on standard input with "pong", so a test can learn for certain that it still runs.
//
//   FakeCompanion [--window visible|iconic|invisible|transient|none] [--title T]
//
// visible    one mapped top-level window
// iconic     one top-level window, mapped and then minimised through the window manager (a desktop
//            without one never reports ready in this mode)
// invisible  one top-level window that is never mapped
// transient  an unmapped owner window and a mapped window transient for it, so the only viewable top-level
//            window has an owner
// none       no window and no X connection at all; also what it does without arguments, as when it is
//            started as a launcher with an empty parameter string
#include "WindowManagerCheck.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
int Usage()
{
	std::fprintf(stderr, "usage: FakeCompanion [--window visible|iconic|invisible|transient|none] [--title T]\n");
	return 2;
}

class FDisplayConnection
{
public:
	FDisplayConnection() : Connection(XOpenDisplay(nullptr)) {}
	~FDisplayConnection()
	{
		if (Connection)
		{
			XCloseDisplay(Connection);
		}
	}
	FDisplayConnection(const FDisplayConnection&) = delete;
	FDisplayConnection& operator=(const FDisplayConnection&) = delete;

	Display* Get() const { return Connection; }

private:
	Display* Connection;
};

void AnnounceReady()
{
	std::fputs("ready\n", stdout);
	std::fflush(stdout);
}

// Answers standard input and keeps the X connection (if any) served, until killed.
[[noreturn]] void Serve(Display* Connection)
{
	pollfd Watched[2] = {{STDIN_FILENO, POLLIN, 0}, {Connection ? ConnectionNumber(Connection) : -1, POLLIN, 0}};
	for (;;)
	{
		if (::poll(Watched, 2, -1) < 0)
		{
			continue;
		}
		if (Watched[0].revents)
		{
			char Buffer[64];
			const ssize_t Count = ::read(STDIN_FILENO, Buffer, sizeof(Buffer));
			if (Count <= 0)
			{
				Watched[0].fd = -1; // nobody will ask any more
			}
			for (ssize_t Index = 0; Index < Count; ++Index)
			{
				if (Buffer[Index] == '\n')
				{
					std::fputs("pong\n", stdout);
				}
			}
			std::fflush(stdout);
		}
		while (Connection && XPending(Connection) > 0)
		{
			XEvent Event;
			XNextEvent(Connection, &Event);
		}
	}
}

Window CreateWindow(Display* Connection, const std::string& Title)
{
	const int Screen = DefaultScreen(Connection);
	const Window Id = XCreateSimpleWindow(Connection, RootWindow(Connection, Screen), 10, 10, 200, 100, 1,
		BlackPixel(Connection, Screen), WhitePixel(Connection, Screen));
	XStoreName(Connection, Id, Title.c_str());
	const unsigned long Pid = static_cast<unsigned long>(::getpid());
	XChangeProperty(Connection, Id, XInternAtom(Connection, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(&Pid), 1);
	XSelectInput(Connection, Id, StructureNotifyMask | PropertyChangeMask);
	return Id;
}

// The window's ICCCM state as its window manager set it, or WithdrawnState while it has none.
long WmStateOf(Display* Connection, Window Id)
{
	const Atom WmState = XInternAtom(Connection, "WM_STATE", False);
	Atom Type = 0;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* Data = nullptr;
	long State = WithdrawnState;
	if (XGetWindowProperty(Connection, Id, WmState, 0, 1, False, WmState, &Type, &Format, &Count, &BytesAfter,
			&Data) == Success && Data)
	{
		if (Format == 32 && Count == 1)
		{
			State = *reinterpret_cast<const long*>(Data);
		}
		XFree(Data);
	}
	return State;
}

// Waits until the window manager has given the window that state; its changes arrive as property events.
void WaitForWmState(Display* Connection, Window Id, long State)
{
	while (WmStateOf(Connection, Id) != State)
	{
		XEvent Event;
		XWindowEvent(Connection, Id, PropertyChangeMask, &Event);
	}
}

// Maps the window and waits until the server shows it; a window manager first takes it into a frame of its
// own and marks it managed, so there the wait lasts until that is done.
void MapAndWait(Display* Connection, Window Id)
{
	XMapWindow(Connection, Id);
	XEvent Event;
	do
	{
		XWindowEvent(Connection, Id, StructureNotifyMask, &Event);
	} while (Event.type != MapNotify);
	if (HasWindowManager(Connection))
	{
		WaitForWmState(Connection, Id, NormalState);
	}
}
}

int main(int argc, char** argv)
{
	std::string Mode = "none";
	std::string Title = "FakeCompanion";
	for (int Index = 1; Index + 1 < argc; Index += 2)
	{
		if (std::strcmp(argv[Index], "--window") == 0)
		{
			Mode = argv[Index + 1];
		}
		else if (std::strcmp(argv[Index], "--title") == 0)
		{
			Title = argv[Index + 1];
		}
		else
		{
			return Usage();
		}
	}
	if (Mode == "none")
	{
		AnnounceReady();
		Serve(nullptr);
	}
	if (Mode != "visible" && Mode != "iconic" && Mode != "invisible" && Mode != "transient")
	{
		return Usage();
	}

	const FDisplayConnection Display;
	::Display* Connection = Display.Get();
	if (!Connection)
	{
		std::fprintf(stderr, "FakeCompanion: cannot open the X display\n");
		return 1;
	}
	const Window Main = CreateWindow(Connection, Title);
	if (Mode == "visible")
	{
		MapAndWait(Connection, Main);
	}
	else if (Mode == "iconic")
	{
		MapAndWait(Connection, Main);
		// Asks the window manager to minimise it, as a user's click on the minimise button does.
		XIconifyWindow(Connection, Main, DefaultScreen(Connection));
		WaitForWmState(Connection, Main, IconicState);
	}
	else if (Mode == "transient")
	{
		const Window Popup = CreateWindow(Connection, Title + " (owned)");
		XSetTransientForHint(Connection, Popup, Main);
		MapAndWait(Connection, Popup);
	}
	XSync(Connection, False);
	AnnounceReady();
	Serve(Connection);
}
