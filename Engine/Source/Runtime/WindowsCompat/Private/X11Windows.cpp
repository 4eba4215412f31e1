#include "WindowsCompatWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

std::optional<XWindowAttributes> AttributesOf(HWND Handle)
{
	const FDisplayForCall Connection;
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

// The children of each screen's root, topmost first (the server lists them bottom to top).
std::vector<Window> TopLevelWindows(Display* Connection)
{
	std::vector<Window> Windows;
	for (int Screen = ScreenCount(Connection) - 1; Screen >= 0; --Screen)
	{
		Window Root = 0;
		Window Parent = 0;
		Window* RawChildren = nullptr;
		unsigned int ChildCount = 0;
		if (!XQueryTree(Connection, RootWindow(Connection, Screen), &Root, &Parent, &RawChildren, &ChildCount))
		{
			continue;
		}
		const TXOwned<Window> Children(RawChildren);
		for (unsigned int Index = ChildCount; Index > 0; --Index)
		{
			Windows.push_back(Children.get()[Index - 1]);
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
	const std::optional<XWindowAttributes> Attributes = AttributesOf(hWnd);
	return (Attributes && Attributes->map_state == IsViewable) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
	return AttributesOf(hWnd) ? TRUE : FALSE;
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
