#include "X11TopLevelWindows.h"

#include "X11Connection.h"
#include "X11Queries.h"
#include "X11WindowFacts.h"

#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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
// manager does not frame it. A client that has gone meanwhile is left out. The clients climb toward the root
// together, one level of parents asked at once for all of them, and a client stops as soon as it reaches one
// of the root's children; each list keeps the clients' order.
std::unordered_map<Window, std::vector<Window>> ClientsByRootChild(Display* Connection, Window Root,
	const std::vector<Window>& RootChildren, const std::vector<Window>& Clients)
{
	const std::unordered_set<Window> AtTop(RootChildren.begin(), RootChildren.end());
	std::vector<Window> Ancestors = Clients;
	std::vector<std::optional<Window>> Holders(Clients.size());
	std::vector<std::size_t> Climbing(Clients.size());
	std::iota(Climbing.begin(), Climbing.end(), 0);
	while (!Climbing.empty())
	{
		std::vector<Window> Asked;
		for (const std::size_t Index : Climbing)
		{
			Asked.push_back(Ancestors[Index]);
		}
		const std::vector<std::optional<Window>> Parents = FX11Queries::Parents(Connection, Asked);
		std::vector<std::size_t> StillClimbing;
		for (std::size_t Step = 0; Step < Climbing.size(); ++Step)
		{
			const std::size_t Index = Climbing[Step];
			if (!Parents[Step])
			{
				continue;
			}
			if (*Parents[Step] == Root)
			{
				Holders[Index] = Ancestors[Index];
				continue;
			}
			Ancestors[Index] = *Parents[Step];
			if (AtTop.count(Ancestors[Index]))
			{
				Holders[Index] = Ancestors[Index];
				continue;
			}
			StillClimbing.push_back(Index);
		}
		Climbing = std::move(StillClimbing);
	}
	std::unordered_map<Window, std::vector<Window>> Held;
	for (std::size_t Index = 0; Index < Clients.size(); ++Index)
	{
		if (Holders[Index])
		{
			Held[*Holders[Index]].push_back(Clients[Index]);
		}
	}
	return Held;
}

// The whole list is known before the first window is handed over, so what the callers will ask about each is
// gathered for all of them at once.
bool VisitAnnounced(Display* Connection, Window Root, const std::vector<Window>& Clients,
	const std::function<bool(Window, FX11WindowFacts&)>& OnWindow)
{
	const std::vector<Window> RootChildren = FX11Queries::Children(Connection, Root);
	const std::unordered_map<Window, std::vector<Window>> Held =
		ClientsByRootChild(Connection, Root, RootChildren, Clients);
	std::vector<Window> TopLevel;
	// The windows the manager leaves alone are the ones likely not mapped.
	std::unordered_set<Window> Unmanaged;
	for (const Window Child : RootChildren)
	{
		const auto Found = Held.find(Child);
		if (Found == Held.end())
		{
			TopLevel.push_back(Child);
			Unmanaged.insert(Child);
			continue;
		}
		TopLevel.insert(TopLevel.end(), Found->second.begin(), Found->second.end());
	}
	FX11WindowFacts Facts(Connection, TopLevel, Unmanaged);
	for (const Window Id : TopLevel)
	{
		if (!OnWindow(Id, Facts))
		{
			return false;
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

// Without an announced list, the managed windows are told by the state their manager set on them. What is
// handed over is mostly the root's children themselves, so their facts are gathered at once; a managed window
// found below one of them is not among those facts and is asked about afresh.
bool VisitTree(Display* Connection, Window Root, const std::function<bool(Window, FX11WindowFacts&)>& OnWindow)
{
	const std::vector<Window> Children = FX11Queries::Children(Connection, Root);
	FX11WindowFacts Facts(Connection, Children, std::unordered_set<Window>(Children.begin(), Children.end()));
	for (const Window Child : Children)
	{
		const FX11WindowFacts::FFacts* ChildFacts = Facts.Find(Child);
		std::optional<Window> TopLevel;
		if (!ChildFacts || !ChildFacts->WmState)
		{
			TopLevel = FirstManagedBelow(Connection, Child);
		}
		if (!OnWindow(TopLevel.value_or(Child), Facts))
		{
			return false;
		}
	}
	return true;
}
}

bool FX11TopLevelWindows::Visit(Display* Connection,
	const std::function<bool(Window, FX11WindowFacts&)>& OnWindow)
{
	// Windows found before the server went away are gone with it.
	const std::function<bool(Window, FX11WindowFacts&)> OnLiveWindow = [&OnWindow](Window Id, FX11WindowFacts& Facts)
	{
		return FX11Connection::IsServerLost() || OnWindow(Id, Facts);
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
