#include "WindowsCompatWindow.h"

#include "X11Connection.h"
#include "X11ErrorTrap.h"
#include "X11Queries.h"
#include "X11TopLevelWindows.h"
#include "X11WindowFacts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>

namespace
{
// The window walk in progress on this thread: its connection, which the callback's queries reuse, and the
// facts it gathered about the windows it hands over, which answer those queries without asking the server.
struct FWalk
{
	Display* Connection = nullptr;
	FX11WindowFacts* Facts = nullptr;
};
thread_local FWalk GWalk;

class FWalkScope
{
public:
	explicit FWalkScope(Display* Connection) : Previous(GWalk) { GWalk = FWalk{Connection, nullptr}; }
	~FWalkScope() { GWalk = Previous; }
	FWalkScope(const FWalkScope&) = delete;
	FWalkScope& operator=(const FWalkScope&) = delete;

private:
	FWalk Previous;
};

// The walk's connection when inside one, else a connection of this call's own; null once the server is
// lost. Errors are trapped while it lives.
class FDisplayForCall
{
public:
	FDisplayForCall() : Used(GWalk.Connection)
	{
		if (!Used)
		{
			Own.emplace();
			Used = Own->Get();
		}
	}
	Display* Get() const { return FX11Connection::IsServerLost() ? nullptr : Used; }

private:
	std::optional<FX11Connection> Own;
	Display* Used;
	const FX11ErrorTrap Trap;
};

Window ToWindow(HWND Handle)
{
	return static_cast<Window>(reinterpret_cast<std::uintptr_t>(Handle));
}

HWND ToHwnd(Window Id)
{
	return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Id));
}

// What the walk in progress gathered about the window, while its server is still there; null outside a walk
// and for a window it did not gather, which are asked about afresh.
const FX11WindowFacts::FFacts* GatheredFactsOf(HWND Handle)
{
	if (!GWalk.Facts || !Handle)
	{
		return nullptr;
	}
	const FX11ErrorTrap Trap;
	return GWalk.Facts->Find(ToWindow(Handle));
}

// Shown: mapped with all its ancestors, or minimised, which a window manager does by unmapping the window;
// a minimised window still counts as shown.
BOOL IsShown(bool bViewable, std::optional<long> WmState)
{
	return (bViewable || WmState == IconicState) ? TRUE : FALSE;
}

std::optional<unsigned long> PublishedProcessId(HWND Handle)
{
	if (const FX11WindowFacts::FFacts* Facts = GatheredFactsOf(Handle))
	{
		return Facts->ProcessId;
	}
	const FDisplayForCall Connection;
	return Handle ? FX11Queries::CardinalProperty(Connection.Get(), ToWindow(Handle), "_NET_WM_PID") : std::nullopt;
}

std::optional<XWindowAttributes> AttributesOf(const FDisplayForCall& Connection, HWND Handle)
{
	XWindowAttributes Attributes;
	if (!Connection.Get() || !Handle || !XGetWindowAttributes(Connection.Get(), ToWindow(Handle), &Attributes))
	{
		return std::nullopt;
	}
	return Attributes;
}
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
	if (!lpEnumFunc)
	{
		return FALSE;
	}
	const FX11Connection Connection;
	if (!Connection.Get())
	{
		return TRUE;
	}
	const FX11ErrorTrap Trap;
	const FWalkScope Walk(Connection.Get());
	const bool bVisitedAll = FX11TopLevelWindows::Visit(Connection.Get(),
		[lpEnumFunc, lParam](Window Id, FX11WindowFacts& Facts)
		{
			GWalk.Facts = &Facts;
			return lpEnumFunc(ToHwnd(Id), lParam) != FALSE;
		});
	return bVisitedAll ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
	if (const FX11WindowFacts::FFacts* Facts = GatheredFactsOf(hWnd))
	{
		return Facts->bExists ? IsShown(Facts->bViewable, Facts->WmState) : FALSE;
	}
	const FDisplayForCall Connection;
	const std::optional<XWindowAttributes> Attributes = AttributesOf(Connection, hWnd);
	if (!Attributes)
	{
		return FALSE;
	}
	const bool bViewable = Attributes->map_state == IsViewable;
	return IsShown(bViewable, bViewable ? std::nullopt : FX11Queries::WmState(Connection.Get(), ToWindow(hWnd)));
}

BOOL IsWindow(HWND hWnd)
{
	const FDisplayForCall Connection;
	return AttributesOf(Connection, hWnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
	if (const FX11WindowFacts::FFacts* Facts = GatheredFactsOf(hWnd))
	{
		return ToHwnd(Facts->Owner);
	}
	const FDisplayForCall Connection;
	Window Owner = 0;
	if (!Connection.Get() || !hWnd || !XGetTransientForHint(Connection.Get(), ToWindow(hWnd), &Owner))
	{
		return nullptr;
	}
	return ToHwnd(Owner);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
	const DWORD ProcessId = static_cast<DWORD>(PublishedProcessId(hWnd).value_or(0));
	if (lpdwProcessId)
	{
		*lpdwProcessId = ProcessId;
	}
	return ProcessId;
}
