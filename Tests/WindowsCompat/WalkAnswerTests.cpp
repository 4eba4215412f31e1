#include "DisplayVariableScope.h"
#include "Eventually.h"
#include "PrivateXServer.h"
#include "WindowsCompat.h"

// GoogleTest before Xlib, whose macros (None, Bool) would change GoogleTest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr unsigned long PublishedProcessId = 4321;

// A window the test makes, and what the window calls must say about it.
struct FWindowKind
{
	const char* Name;
	bool bMapped;
	bool bIconic;      // asks to start minimised
	bool bPublishesId; // publishes PublishedProcessId as _NET_WM_PID
	const char* Owner; // the kind it is transient for, or null
	bool bChild;       // made inside the first kind's window, so never top-level
	const char* Expected;
};

const FWindowKind Kinds[] = {
	{"mapped", true, false, true, nullptr, false, "listed, shown, no owner, process 4321"},
	{"mapped without a process id", true, false, false, nullptr, false, "listed, shown, no owner, process 0"},
	{"iconic", true, true, true, nullptr, false, "listed, shown, no owner, process 4321"},
	{"unmapped", false, false, true, nullptr, false, "listed, not shown, no owner, process 4321"},
	{"owned", true, false, true, "mapped", false, "listed, shown, owned by mapped, process 4321"},
	{"owned and unmapped", false, false, false, "mapped", false, "listed, not shown, owned by mapped, process 0"},
	{"child", true, false, true, nullptr, true, "not listed, shown, no owner, process 4321"},
};

// Windows of every kind, made through a connection of the test's own that keeps them while it lives.
class FKindWindows
{
public:
	FKindWindows() : Connection(XOpenDisplay(nullptr))
	{
		if (!Connection)
		{
			return;
		}
		const Atom PidAtom = XInternAtom(Connection, "_NET_WM_PID", False);
		for (const FWindowKind& Kind : Kinds)
		{
			const Window Parent = Kind.bChild ? Ids.at(Kinds[0].Name) : DefaultRootWindow(Connection);
			const Window Id = XCreateSimpleWindow(Connection, Parent, 0, 0, 40, 30, 0, 0, 0);
			if (Kind.bPublishesId)
			{
				XChangeProperty(Connection, Id, PidAtom, XA_CARDINAL, 32, PropModeReplace,
					reinterpret_cast<const unsigned char*>(&PublishedProcessId), 1);
			}
			if (Kind.Owner)
			{
				XSetTransientForHint(Connection, Id, Ids.at(Kind.Owner));
			}
			if (Kind.bIconic)
			{
				XWMHints Hints{};
				Hints.flags = StateHint;
				Hints.initial_state = IconicState;
				XSetWMHints(Connection, Id, &Hints);
			}
			if (Kind.bMapped)
			{
				XMapWindow(Connection, Id);
			}
			Ids[Kind.Name] = Id;
			Names[Handle(Id)] = Kind.Name;
		}
		XSync(Connection, False);
	}
	~FKindWindows()
	{
		if (Connection)
		{
			XCloseDisplay(Connection);
		}
	}
	FKindWindows(const FKindWindows&) = delete;
	FKindWindows& operator=(const FKindWindows&) = delete;

	bool IsOpen() const { return Connection != nullptr; }
	HWND Of(const FWindowKind& Kind) const { return Handle(Ids.at(Kind.Name)); }

	// What the window calls say about the window, in words.
	std::string Describe(HWND Window, bool bListed) const
	{
		const HWND Owner = GetParent(Window);
		DWORD ProcessId = 1234;
		const DWORD Returned = GetWindowThreadProcessId(Window, &ProcessId);
		const auto OwnerName = Names.find(Owner);
		return std::string(bListed ? "listed" : "not listed") + (IsWindowVisible(Window) ? ", shown" : ", not shown") +
			(!Owner ? ", no owner"
					: ", owned by " + (OwnerName == Names.end() ? std::string("another window") : OwnerName->second)) +
			", process " + std::to_string(ProcessId) + (Returned == ProcessId ? "" : " (returned another id)");
	}

	// Until the window manager, where one runs, has taken every mapped window, the minimised one as such.
	bool AreSettled() const
	{
		const Atom WmState = XInternAtom(Connection, "WM_STATE", True);
		const Atom ClientList = XInternAtom(Connection, "_NET_CLIENT_LIST", True);
		if (WmState == None || ClientList == None)
		{
			return false;
		}
		Atom Type = None;
		int Format = 0;
		unsigned long Count = 0;
		unsigned long After = 0;
		unsigned char* Data = nullptr;
		const Window Iconic = Ids.at("iconic");
		bool bIconic = false;
		if (XGetWindowProperty(Connection, Iconic, WmState, 0, 1, False, WmState, &Type, &Format, &Count, &After,
				&Data) == Success && Data && Count == 1)
		{
			bIconic = *reinterpret_cast<const unsigned long*>(Data) == IconicState;
		}
		XFree(Data);
		Data = nullptr;
		unsigned long Clients = 0;
		if (XGetWindowProperty(Connection, DefaultRootWindow(Connection), ClientList, 0, 1024, False, XA_WINDOW, &Type,
				&Format, &Clients, &After, &Data) != Success)
		{
			Clients = 0;
		}
		XFree(Data);
		// The mapped top-level kinds: mapped, mapped without a process id, iconic, owned.
		return bIconic && Clients == 4;
	}

private:
	static HWND Handle(Window Id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Id)); }

	Display* Connection;
	std::map<std::string, Window> Ids;
	std::map<HWND, std::string> Names;
};

struct FWalk
{
	const FKindWindows* Windows;
	std::vector<HWND> Listed;
	std::map<std::string, std::string> Answers; // what the calls said while the walk ran, by kind
};

BOOL CALLBACK RecordAnswers(HWND Window, LPARAM Param)
{
	FWalk& Walk = *reinterpret_cast<FWalk*>(Param);
	Walk.Listed.push_back(Window);
	for (const FWindowKind& Kind : Kinds)
	{
		// A kind the walk hands over is asked about then, the others while the first window is handed over.
		const bool bHandedOver = Walk.Windows->Of(Kind) == Window;
		if (bHandedOver || (Walk.Listed.size() == 1 && Kind.bChild))
		{
			Walk.Answers[Kind.Name] = Walk.Windows->Describe(Walk.Windows->Of(Kind), !Kind.bChild);
		}
	}
	return TRUE;
}
}

// While a walk runs, the window calls answer about the windows it lists from what it gathered of them all at
// once, and about any other window by asking; either way they must say what the calls say on their own, for
// every kind of window, on a desktop whose manager announces its clients and on one without a manager.
TEST(WalkAnswers, AreWhatTheCallsSayOnTheirOwn)
{
	for (const bool bManaged : {true, false})
	{
		SCOPED_TRACE(bManaged ? "with a window manager" : "without a window manager");
		const FPrivateXServer Server(bManaged);
		ASSERT_TRUE(Server.IsUp()) << "no X server of the test's own";
		const FDisplayVariableScope OnServer(Server.GetDisplay());
		const FKindWindows Windows;
		ASSERT_TRUE(Windows.IsOpen());
		if (bManaged)
		{
			ASSERT_TRUE(Eventually([&] { return Windows.AreSettled(); })) << "the manager did not take the windows";
		}

		FWalk Walk{&Windows, {}, {}};
		EXPECT_EQ(EnumWindows(&RecordAnswers, reinterpret_cast<LPARAM>(&Walk)), TRUE);
		for (const FWindowKind& Kind : Kinds)
		{
			SCOPED_TRACE(Kind.Name);
			const bool bListed =
				std::find(Walk.Listed.begin(), Walk.Listed.end(), Windows.Of(Kind)) != Walk.Listed.end();
			const std::string OnTheirOwn = Windows.Describe(Windows.Of(Kind), bListed);
			EXPECT_EQ(OnTheirOwn, Kind.Expected);
			EXPECT_EQ(Walk.Answers[Kind.Name], OnTheirOwn) << "answered otherwise during the walk";
		}
	}
}
