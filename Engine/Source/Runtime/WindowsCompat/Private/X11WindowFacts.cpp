#include "X11WindowFacts.h"

#include "X11Connection.h"
#include "X11Reply.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstring>

// A window's requests, each until its answer is taken, and the facts taken so far.
struct FX11WindowFacts::FEntry
{
	Window Id = None;
	std::optional<xcb_get_window_attributes_cookie_t> Attributes;
	std::optional<xcb_get_property_cookie_t> WmState;
	bool bStateAsked = false;
	std::optional<xcb_get_property_cookie_t> Owner;
	std::optional<xcb_get_property_cookie_t> ProcessId;
	bool bTaken = false;
	FFacts Facts;
};

namespace
{
xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* Connection, const char* Name)
{
	return xcb_intern_atom(Connection, 1, static_cast<std::uint16_t>(std::strlen(Name)), Name);
}

// None when no client ever interned the name, and then no window has a property of that name.
xcb_atom_t TakeAtom(xcb_connection_t* Connection, xcb_intern_atom_cookie_t Cookie)
{
	xcb_generic_error_t* RawError = nullptr;
	const TXcbReply<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(Connection, Cookie, &RawError));
	const TXcbReply<xcb_generic_error_t> Error(RawError);
	return Reply ? Reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Asks for the first item of the property, of the given type. A property whose name no client interned is on
// no window, so it is not asked about.
std::optional<xcb_get_property_cookie_t> AskProperty(xcb_connection_t* Connection, Window Id, xcb_atom_t Property,
	xcb_atom_t Type)
{
	if (Property == XCB_ATOM_NONE)
	{
		return std::nullopt;
	}
	return xcb_get_property(Connection, 0, static_cast<xcb_window_t>(Id), Property, Type, 0, 1);
}

// The property's first 32-bit item, when the window has the property with that type. The cookie is spent.
std::optional<std::uint32_t> TakeProperty(xcb_connection_t* Connection,
	std::optional<xcb_get_property_cookie_t>& Cookie, xcb_atom_t Type)
{
	if (!Cookie)
	{
		return std::nullopt;
	}
	xcb_generic_error_t* RawError = nullptr;
	const TXcbReply<xcb_get_property_reply_t> Reply(xcb_get_property_reply(Connection, *Cookie, &RawError));
	const TXcbReply<xcb_generic_error_t> Error(RawError);
	Cookie.reset();
	if (!Reply || Reply->type != Type || Reply->format != 32 || Reply->value_len < 1)
	{
		return std::nullopt;
	}
	return *static_cast<const std::uint32_t*>(xcb_get_property_value(Reply.get()));
}

template <typename TCookie>
void Discard(xcb_connection_t* Connection, const std::optional<TCookie>& Cookie)
{
	if (Cookie)
	{
		xcb_discard_reply(Connection, Cookie->sequence);
	}
}
}

FX11WindowFacts::FX11WindowFacts(Display* InConnection, const std::vector<Window>& Windows,
	const std::unordered_set<Window>& StatesFirst)
	: Connection(InConnection)
{
	if (Windows.empty() || !FX11Connection::IsServerThere(Connection))
	{
		return;
	}
	Xcb = XGetXCBConnection(Connection);
	const xcb_intern_atom_cookie_t WmStateCookie = AskAtom(Xcb, "WM_STATE");
	const xcb_intern_atom_cookie_t ProcessIdCookie = AskAtom(Xcb, "_NET_WM_PID");
	WmStateName = TakeAtom(Xcb, WmStateCookie);
	const xcb_atom_t ProcessIdName = TakeAtom(Xcb, ProcessIdCookie);
	// Each window's requests follow one another, so that its answers come in as the server gets to it.
	for (const Window Id : Windows)
	{
		if (!IndexOf.try_emplace(Id, Entries.size()).second)
		{
			continue;
		}
		FEntry& Entry = Entries.emplace_back();
		Entry.Id = Id;
		Entry.Attributes = xcb_get_window_attributes(Xcb, static_cast<xcb_window_t>(Id));
		if (StatesFirst.count(Id))
		{
			Entry.WmState = AskProperty(Xcb, Id, WmStateName, WmStateName);
			Entry.bStateAsked = true;
		}
		Entry.Owner = AskProperty(Xcb, Id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
		Entry.ProcessId = AskProperty(Xcb, Id, ProcessIdName, XCB_ATOM_CARDINAL);
	}
	xcb_flush(Xcb);
}

FX11WindowFacts::~FX11WindowFacts()
{
	for (const FEntry& Entry : Entries)
	{
		Discard(Xcb, Entry.Attributes);
		Discard(Xcb, Entry.WmState);
		Discard(Xcb, Entry.Owner);
		Discard(Xcb, Entry.ProcessId);
	}
}

const FX11WindowFacts::FFacts* FX11WindowFacts::Find(Window Id)
{
	const auto Found = IndexOf.find(Id);
	if (Found == IndexOf.end())
	{
		return nullptr;
	}
	FEntry& Entry = Entries[Found->second];
	if (!Entry.bTaken)
	{
		TakeAttributes(Entry);
		if (Entry.Facts.bExists && !Entry.Facts.bViewable && !Entry.bStateAsked && !bUnmappedStatesAsked)
		{
			AskStatesOfUnmapped();
		}
		const std::optional<std::uint32_t> WmState = TakeProperty(Xcb, Entry.WmState, WmStateName);
		const std::optional<std::uint32_t> Owner = TakeProperty(Xcb, Entry.Owner, XCB_ATOM_WINDOW);
		const std::optional<std::uint32_t> ProcessId = TakeProperty(Xcb, Entry.ProcessId, XCB_ATOM_CARDINAL);
		if (Entry.Facts.bExists)
		{
			Entry.Facts.WmState = WmState;
			Entry.Facts.Owner = Owner.value_or(None);
			Entry.Facts.ProcessId = ProcessId;
		}
		Entry.bTaken = true;
	}
	// A lost server has no windows, whatever it answered before it went.
	return FX11Connection::IsServerThere(Connection) ? &Entry.Facts : nullptr;
}

void FX11WindowFacts::AskStatesOfUnmapped()
{
	for (FEntry& Entry : Entries)
	{
		TakeAttributes(Entry);
		if (Entry.Facts.bExists && !Entry.Facts.bViewable && !Entry.bStateAsked)
		{
			Entry.WmState = AskProperty(Xcb, Entry.Id, WmStateName, WmStateName);
			Entry.bStateAsked = true;
		}
	}
	xcb_flush(Xcb);
	bUnmappedStatesAsked = true;
}

void FX11WindowFacts::TakeAttributes(FEntry& Entry)
{
	if (!Entry.Attributes)
	{
		return;
	}
	xcb_generic_error_t* RawError = nullptr;
	const TXcbReply<xcb_get_window_attributes_reply_t> Reply(
		xcb_get_window_attributes_reply(Xcb, *Entry.Attributes, &RawError));
	const TXcbReply<xcb_generic_error_t> Error(RawError);
	Entry.Attributes.reset();
	Entry.Facts.bExists = Reply != nullptr;
	Entry.Facts.bViewable = Reply && Reply->map_state == XCB_MAP_STATE_VIEWABLE;
}
