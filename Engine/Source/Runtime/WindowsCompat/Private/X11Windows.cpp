#include "WindowsCompatWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// A window may vanish at any moment; Xlib's default error handler would end the process for that. Calls
// here read the failure from each request's status instead.
int IgnoreXError(Display*, XErrorEvent*)
{
	return 0;
}

class FXErrorTrap
{
public:
	FXErrorTrap() : Previous(XSetErrorHandler(IgnoreXError)) {}
	~FXErrorTrap() { XSetErrorHandler(Previous); }
	FXErrorTrap(const FXErrorTrap&) = delete;
	FXErrorTrap& operator=(const FXErrorTrap&) = delete;

private:
	XErrorHandler Previous;
};

// A connection of its own that no program started meanwhile inherits.
class FDisplayConnection
{
public:
	FDisplayConnection() : Connection(XOpenDisplay(nullptr))
	{
		if (Connection)
		{
			::fcntl(ConnectionNumber(Connection), F_SETFD, FD_CLOEXEC);
		}
	}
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

struct FXFreeDeleter
{
	void operator()(void* Data) const { XFree(Data); }
};
template <typename T>
using TXOwned = std::unique_ptr<T, FXFreeDeleter>;

// The connection of the window walk in progress on this thread, so that the callback's queries reuse it.
thread_local Display* GWalkDisplay = nullptr;

class FWalkScope
{
public:
	explicit FWalkScope(Display* Connection) : Previous(GWalkDisplay) { GWalkDisplay = Connection; }
	~FWalkScope() { GWalkDisplay = Previous; }
	FWalkScope(const FWalkScope&) = delete;
	FWalkScope& operator=(const FWalkScope&) = delete;

private:
	Display* Previous;
};

// The walk's connection when inside one, else a connection of this call's own.
class FDisplayForCall
{
public:
	FDisplayForCall() : Used(GWalkDisplay)
	{
		if (!Used)
		{
			Own.emplace();
			Used = Own->Get();
		}
	}
	Display* Get() const { return Used; }

private:
	std::optional<FDisplayConnection> Own;
	Display* Used;
};

Window ToWindow(HWND Handle)
{
	return static_cast<Window>(reinterpret_cast<std::uintptr_t>(Handle));
}

HWND ToHwnd(Window Id)
{
	return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Id));
}

std::optional<XWindowAttributes> AttributesOf(const FDisplayForCall& Connection, HWND Handle)
{
	if (!Connection.Get() || !Handle)
	{
		return std::nullopt;
	}
	const FXErrorTrap Trap;
	XWindowAttributes Attributes;
	if (!XGetWindowAttributes(Connection.Get(), ToWindow(Handle), &Attributes))
	{
		return std::nullopt;
	}
	return Attributes;
}

// The children of a window, topmost first (the server lists them bottom to top).
std::vector<Window> ChildrenOf(Display* Connection, Window Parent)
{
	Window Root = 0;
	Window ParentOfParent = 0;
	Window* RawChildren = nullptr;
	unsigned int ChildCount = 0;
	std::vector<Window> Children;
	if (!XQueryTree(Connection, Parent, &Root, &ParentOfParent, &RawChildren, &ChildCount))
	{
		return Children;
	}
	const TXOwned<Window> Owned(RawChildren);
	for (unsigned int Index = ChildCount; Index > 0; --Index)
	{
		Children.push_back(RawChildren[Index - 1]);
	}
	return Children;
}

// The window's ICCCM state (WithdrawnState, NormalState, IconicState), which a window manager sets on each
// application window it manages; none on a window it does not manage or without a manager.
std::optional<long> WmStateOf(Display* Connection, Window Id)
{
	const Atom WmState = XInternAtom(Connection, "WM_STATE", True);
	if (WmState == None)
	{
		return std::nullopt;
	}
	Atom Type = 0;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* RawData = nullptr;
	if (XGetWindowProperty(Connection, Id, WmState, 0, 1, False, WmState, &Type, &Format, &Count, &BytesAfter,
			&RawData) != Success)
	{
		return std::nullopt;
	}
	const TXOwned<unsigned char> Data(RawData);
	if (!Data || Type != WmState || Format != 32 || Count != 1)
	{
		return std::nullopt;
	}
	return *reinterpret_cast<const long*>(Data.get());
}

// The application windows a window manager keeps below one of its frames, topmost first.
void CollectManagedBelow(Display* Connection, Window Frame, std::vector<Window>& OutClients)
{
	for (const Window Child : ChildrenOf(Connection, Frame))
	{
		if (WmStateOf(Connection, Child))
		{
			OutClients.push_back(Child);
		}
		else
		{
			CollectManagedBelow(Connection, Child, OutClients);
		}
	}
}

// The application's own top-level windows of each screen, topmost first. A window manager takes each one it
// manages into a frame of its own below the root; such a window is found below its frame. A root child
// that holds no managed window is top-level itself: every window on a desktop without a manager, and the
// windows a manager leaves alone (unmapped, override-redirect).
std::vector<Window> TopLevelWindows(Display* Connection)
{
	std::vector<Window> Windows;
	for (int Screen = ScreenCount(Connection) - 1; Screen >= 0; --Screen)
	{
		for (const Window Child : ChildrenOf(Connection, RootWindow(Connection, Screen)))
		{
			const std::size_t Before = Windows.size();
			if (!WmStateOf(Connection, Child))
			{
				CollectManagedBelow(Connection, Child, Windows);
			}
			if (Windows.size() == Before)
			{
				Windows.push_back(Child);
			}
		}
	}
	return Windows;
}
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
	if (!lpEnumFunc)
	{
		return FALSE;
	}
	const FDisplayConnection Connection;
	if (!Connection.Get())
	{
		return TRUE;
	}
	const FXErrorTrap Trap;
	const FWalkScope Walk(Connection.Get());
	for (const Window Id : TopLevelWindows(Connection.Get()))
	{
		if (!lpEnumFunc(ToHwnd(Id), lParam))
		{
			return FALSE;
		}
	}
	return TRUE;
}

BOOL IsWindowVisible(HWND hWnd)
{
	const FDisplayForCall Connection;
	const std::optional<XWindowAttributes> Attributes = AttributesOf(Connection, hWnd);
	if (!Attributes)
	{
		return FALSE;
	}
	if (Attributes->map_state == IsViewable)
	{
		return TRUE;
	}
	// A window manager unmaps a window it minimises; a minimised window still counts as shown.
	const FXErrorTrap Trap;
	return WmStateOf(Connection.Get(), ToWindow(hWnd)) == IconicState ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
	const FDisplayForCall Connection;
	return AttributesOf(Connection, hWnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
	const FDisplayForCall Connection;
	if (!Connection.Get() || !hWnd)
	{
		return nullptr;
	}
	const FXErrorTrap Trap;
	Window Owner = 0;
	if (!XGetTransientForHint(Connection.Get(), ToWindow(hWnd), &Owner))
	{
		return nullptr;
	}
	return ToHwnd(Owner);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
	DWORD ProcessId = 0;
	const FDisplayForCall Connection;
	if (Connection.Get() && hWnd)
	{
		const FXErrorTrap Trap;
		const Atom PidAtom = XInternAtom(Connection.Get(), "_NET_WM_PID", True);
		Atom Type = 0;
		int Format = 0;
		unsigned long Count = 0;
		unsigned long BytesAfter = 0;
		unsigned char* RawData = nullptr;
		if (PidAtom != None &&
			XGetWindowProperty(Connection.Get(), ToWindow(hWnd), PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format,
				&Count, &BytesAfter, &RawData) == Success)
		{
			const TXOwned<unsigned char> Data(RawData);
			// Xlib hands 32-bit property items over as longs.
			if (Data && Type == XA_CARDINAL && Format == 32 && Count == 1)
			{
				ProcessId = static_cast<DWORD>(*reinterpret_cast<const unsigned long*>(Data.get()));
			}
		}
	}
	if (lpdwProcessId)
	{
		*lpdwProcessId = ProcessId;
	}
	return ProcessId;
}
