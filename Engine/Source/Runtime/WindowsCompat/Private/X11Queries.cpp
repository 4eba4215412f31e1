#include "X11Queries.h"

#include "X11Connection.h"
#include "X11Reply.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>

namespace
{
struct FXFreeDeleter
{
	void operator()(void* Data) const { XFree(Data); }
};
template <typename T>
using TXOwned = std::unique_ptr<T, FXFreeDeleter>;

// A lost connection answers requests with whatever its reply buffer held, so nothing is asked of it.
bool CanAsk(Display* Connection)
{
	return Connection && !FX11Connection::IsServerLost();
}

// The 32-bit items of a property of the given type (Xlib hands them over as longs); none when the window does
// not have the property with that type. An atom that was never interned names no property of any window.
std::optional<std::vector<unsigned long>> ReadProperty(Display* Connection, Window Id, const char* Name,
	Atom ExpectedType, long MaxItems)
{
	if (!CanAsk(Connection))
	{
		return std::nullopt;
	}
	const Atom Property = XInternAtom(Connection, Name, True);
	if (Property == None || !CanAsk(Connection))
	{
		return std::nullopt;
	}
	Atom Type = 0;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* RawData = nullptr;
	if (XGetWindowProperty(Connection, Id, Property, 0, MaxItems, False, ExpectedType, &Type, &Format, &Count,
			&BytesAfter, &RawData) != Success)
	{
		return std::nullopt;
	}
	const TXOwned<unsigned char> Data(RawData);
	if (Type != ExpectedType || Format != 32)
	{
		return std::nullopt;
	}
	const unsigned long* Items = reinterpret_cast<const unsigned long*>(Data.get());
	return std::vector<unsigned long>(Items, Items + (Data ? Count : 0));
}
}

std::vector<Window> FX11Queries::Children(Display* Connection, Window Parent)
{
	std::vector<Window> Children;
	Window Root = 0;
	Window ParentOfParent = 0;
	Window* RawChildren = nullptr;
	unsigned int ChildCount = 0;
	if (!CanAsk(Connection) || !XQueryTree(Connection, Parent, &Root, &ParentOfParent, &RawChildren, &ChildCount))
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

std::vector<std::optional<Window>> FX11Queries::Parents(Display* Connection, const std::vector<Window>& Children)
{
	std::vector<std::optional<Window>> Parents(Children.size());
	if (!CanAsk(Connection))
	{
		return Parents;
	}
	xcb_connection_t* const Xcb = XGetXCBConnection(Connection);
	std::vector<xcb_query_tree_cookie_t> Pending;
	Pending.reserve(Children.size());
	for (const Window Child : Children)
	{
		Pending.push_back(xcb_query_tree(Xcb, static_cast<xcb_window_t>(Child)));
	}
	for (std::size_t Index = 0; Index < Children.size(); ++Index)
	{
		xcb_generic_error_t* RawError = nullptr;
		const TXcbReply<xcb_query_tree_reply_t> Reply(xcb_query_tree_reply(Xcb, Pending[Index], &RawError));
		const TXcbReply<xcb_generic_error_t> Error(RawError);
		if (Reply && Reply->parent != XCB_WINDOW_NONE)
		{
			Parents[Index] = Reply->parent;
		}
	}
	// Answers read from a connection that broke meanwhile are whatever it held.
	if (!FX11Connection::IsServerThere(Connection))
	{
		std::fill(Parents.begin(), Parents.end(), std::nullopt);
	}
	return Parents;
}

std::optional<long> FX11Queries::WmState(Display* Connection, Window Id)
{
	if (!CanAsk(Connection))
	{
		return std::nullopt;
	}
	const Atom WmStateType = XInternAtom(Connection, "WM_STATE", True);
	if (WmStateType == None)
	{
		return std::nullopt;
	}
	const std::optional<std::vector<unsigned long>> Items = ReadProperty(Connection, Id, "WM_STATE", WmStateType, 1);
	if (!Items || Items->size() != 1)
	{
		return std::nullopt;
	}
	return static_cast<long>(Items->front());
}

std::optional<std::vector<Window>> FX11Queries::WindowsProperty(Display* Connection, Window Id, const char* Name)
{
	// Far more windows than any desktop shows; a longer list is read in part.
	constexpr long MaxWindows = 1 << 16;
	const std::optional<std::vector<unsigned long>> Items = ReadProperty(Connection, Id, Name, XA_WINDOW, MaxWindows);
	if (!Items)
	{
		return std::nullopt;
	}
	return std::vector<Window>(Items->begin(), Items->end());
}

std::optional<unsigned long> FX11Queries::CardinalProperty(Display* Connection, Window Id, const char* Name)
{
	const std::optional<std::vector<unsigned long>> Items = ReadProperty(Connection, Id, Name, XA_CARDINAL, 1);
	if (!Items || Items->size() != 1)
	{
		return std::nullopt;
	}
	return Items->front();
}
