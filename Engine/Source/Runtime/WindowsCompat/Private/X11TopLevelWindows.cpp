#include "X11TopLevelWindows.h"

#include "X11Connection.h"
#include "X11Queries.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace
{
constexpr const char* SupportingWmCheck = "_NET_SUPPORTING_WM_CHECK";
constexpr const char* ClientList = "_NET_CLIENT_LIST";

// The windows a window manager manages, as it announces them on the root. Only a manager that runs announces
// them: the root names a window of the manager's that names itself the same way, while a manager that has
// gone leaves the root's mark (and a stale list) behind. None without such a manager.
std::optional<std::vector<Window>> AnnouncedClients(Display* Connection, Window Root)
{
	const std::optional<std::vector<Window>> Check = FX11Queries::WindowsProperty(Connection, Root, SupportingWmCheck);
	if (!Check || Check->size() != 1)
	{
		return std::nullopt;
	}
	const std::optional<std::vector<Window>> Self = FX11Queries::WindowsProperty(Connection, Check->front(),
		SupportingWmCheck);
	if (!Self || *Self != *Check)
	{
		return std::nullopt;
	}
	return FX11Queries::WindowsProperty(Connection, Root, ClientList);
}

// The managed windows by the root child that holds them: a client's frame, or the client itself when its
// manager does not frame it. A client that has gone meanwhile is left out.
std::unordered_map<Window, std::vector<Window>> ClientsByRootChild(Display* Connection, Window Root,
	const std::vector<Window>& Clients)
{
	std::unordered_map<Window, std::vector<Window>> Held;
	for (const Window Client : Clients)
	{
		Window Ancestor = Client;
		for (std::optional<Window> Parent = FX11Queries::Parent(Connection, Ancestor); Parent;
			Parent = FX11Queries::Parent(Connection, Ancestor))
		{
			if (*Parent == Root)
			{
				Held[Ancestor].push_back(Client);
				break;
			}
			Ancestor = *Parent;
		}
	}
	return Held;
}

bool VisitAnnounced(Display* Connection, Window Root, const std::vector<Window>& Clients,
	const std::function<bool(Window)>& OnWindow)
{
	const std::unordered_map<Window, std::vector<Window>> Held = ClientsByRootChild(Connection, Root, Clients);
	for (const Window Child : FX11Queries::Children(Connection, Root))
	{
		const auto Found = Held.find(Child);
		if (Found == Held.end())
		{
			if (!OnWindow(Child))
			{
				return false;
			}
			continue;
		}
		for (const Window Client : Found->second)
		{
			if (!OnWindow(Client))
			{
				return false;
			}
		}
	}
	return true;
}

// The first managed window below a frame, topmost first. A frame holds one client, and the decoration
// windows beside it need not be looked into once it is found.
std::optional<Window> FirstManagedBelow(Display* Connection, Window Frame)
{
	for (const Window Child : FX11Queries::Children(Connection, Frame))
	{
		if (FX11Queries::WmState(Connection, Child))
		{
			return Child;
		}
		if (const std::optional<Window> Managed = FirstManagedBelow(Connection, Child))
		{
			return Managed;
		}
	}
	return std::nullopt;
}

// Without an announced list, the managed windows are told by the state their manager set on them.
bool VisitTree(Display* Connection, Window Root, const std::function<bool(Window)>& OnWindow)
{
	for (const Window Child : FX11Queries::Children(Connection, Root))
	{
		std::optional<Window> TopLevel;
		if (!FX11Queries::WmState(Connection, Child))
		{
			TopLevel = FirstManagedBelow(Connection, Child);
		}
		if (!OnWindow(TopLevel.value_or(Child)))
		{
			return false;
		}
	}
	return true;
}
}

bool FX11TopLevelWindows::Visit(Display* Connection, const std::function<bool(Window)>& OnWindow)
{
	// Windows found before the server went away are gone with it.
	const std::function<bool(Window)> OnLiveWindow = [&OnWindow](Window Id)
	{
		return FX11Connection::IsServerLost() || OnWindow(Id);
	};
	for (int Screen = ScreenCount(Connection) - 1; Screen >= 0; --Screen)
	{
		const Window Root = RootWindow(Connection, Screen);
		const std::optional<std::vector<Window>> Clients = AnnouncedClients(Connection, Root);
		const bool bGoOn = Clients ? VisitAnnounced(Connection, Root, *Clients, OnLiveWindow)
								   : VisitTree(Connection, Root, OnLiveWindow);
		if (!bGoOn)
		{
			return false;
		}
	}
	return true;
}
