#include "WindowsCompatWindow.h"

#include "X11Connection.h"
#include "X11ErrorTrap.h"
#include "X11Queries.h"
#include "X11TopLevelWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>

namespace
{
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

// The walk's connection when inside one, else a connection of this call's own; null once the server is
// lost. Errors are trapped while it lives.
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
		[lpEnumFunc, lParam](Window Id) { return lpEnumFunc(ToHwnd(Id), lParam) != FALSE; });
	return bVisitedAll ? TRUE : FALSE;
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
	return FX11Queries::WmState(Connection.Get(), ToWindow(hWnd)) == IconicState ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
	const FDisplayForCall Connection;
	return AttributesOf(Connection, hWnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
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
	const FDisplayForCall Connection;
	const std::optional<unsigned long> Published =
		hWnd ? FX11Queries::CardinalProperty(Connection.Get(), ToWindow(hWnd), "_NET_WM_PID") : std::nullopt;
	const DWORD ProcessId = static_cast<DWORD>(Published.value_or(0));
	if (lpdwProcessId)
	{
		*lpdwProcessId = ProcessId;
	}
	return ProcessId;
}
