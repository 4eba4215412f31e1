#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct xcb_connection_t xcb_connection_t;

// What the window calls tell about each of many windows, asked of the server at once: the requests for every
// window are sent together and a window's answers are taken when they are first needed, so the whole set
// costs a round trip or two instead of a few for each window, and the server answers the later windows while
// the earlier ones are looked at. The facts are those of the moment the server answered; a window that was
// not asked about is not known. Use it with an FX11ErrorTrap in place, on the thread that made it, while the
// connection lives.
class FX11WindowFacts
{
public:
	struct FFacts
	{
		bool bExists = false;
		bool bViewable = false;                 // mapped, and every ancestor mapped
		std::optional<long> WmState;            // the ICCCM state a window manager set on it
		Window Owner = None;                    // the window it is transient for
		std::optional<unsigned long> ProcessId; // the _NET_WM_PID it published
	};

	// A window's manager state tells only whether a window that is not mapped is shown (minimised), so it is
	// asked for with the window's other requests only for the windows in StatesFirst; for the others, once
	// the first of them is found not mapped, of all those not mapped at once.
	FX11WindowFacts(Display* InConnection, const std::vector<Window>& Windows,
		const std::unordered_set<Window>& StatesFirst);
	~FX11WindowFacts();
	FX11WindowFacts(const FX11WindowFacts&) = delete;
	FX11WindowFacts& operator=(const FX11WindowFacts&) = delete;

	// The facts of a window that was asked about, waiting for its answers the first time (a window that had
	// gone reads as not existing); null for any other window, and once the server is lost.
	const FFacts* Find(Window Id);

private:
	struct FEntry;

	// Takes every window's attributes and asks for the state of each that is not mapped and has none asked.
	void AskStatesOfUnmapped();
	void TakeAttributes(FEntry& Entry);

	Display* const Connection;
	xcb_connection_t* Xcb = nullptr;
	std::uint32_t WmStateName = 0;
	bool bUnmappedStatesAsked = false;
	std::vector<FEntry> Entries; // in the order the windows were given, which their requests keep
	std::unordered_map<Window, std::size_t> IndexOf;
};
