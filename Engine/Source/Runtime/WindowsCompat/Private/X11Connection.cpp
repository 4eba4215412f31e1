#include "X11Connection.h"

#include "X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>

namespace
{
std::atomic<bool> GServerLost{false};

// Xlib calls this once a connection has broken, after the IO error handler, and ends the program when it
// returns unless told otherwise; returning leaves every later request on the connection failing at once.
void RecordServerLoss(Display*, void*)
{
	GServerLost = true;
}
}

FX11Connection::FX11Connection() : Connection(GServerLost ? nullptr : XOpenDisplay(nullptr))
{
	if (Connection)
	{
		XSetIOErrorExitHandler(Connection, RecordServerLoss, nullptr);
		::fcntl(ConnectionNumber(Connection), F_SETFD, FD_CLOEXEC);
	}
}

FX11Connection::~FX11Connection()
{
	if (Connection)
	{
		// Closing flushes what is queued, which finds a server that went away meanwhile.
		const FX11ErrorTrap Trap;
		XCloseDisplay(Connection);
	}
}

Display* FX11Connection::Get() const
{
	return GServerLost ? nullptr : Connection;
}

bool FX11Connection::IsServerLost()
{
	return GServerLost;
}

bool FX11Connection::IsServerThere(Display* Connection)
{
	// A server that has gone has hung up its end. What it sent before that is read first, a few KiB at a time,
	// and Xlib finds the loss once it reads up to the end; the bound only guards against a connection whose
	// reading has been taken away from Xlib.
	constexpr int MaxReads = 1 << 12;
	pollfd HangUp{Connection ? ConnectionNumber(Connection) : -1, POLLRDHUP, 0};
	for (int Read = 0; Connection && !GServerLost && Read < MaxReads && ::poll(&HangUp, 1, 0) > 0; ++Read)
	{
		XEventsQueued(Connection, QueuedAfterReading);
	}
	return Connection && !GServerLost;
}
