#pragma once

typedef struct _XDisplay Display;

// A connection of its own to the X server named by DISPLAY, which no program started meanwhile inherits.
// When the server goes away (its connection breaks), the loss is recorded instead of ending the program, as
// Xlib would: from then on, for the rest of the run, no connection is opened and every query reads as
// failed, so there are no windows. Owns the connection.
class FX11Connection
{
public:
	FX11Connection();
	~FX11Connection();
	FX11Connection(const FX11Connection&) = delete;
	FX11Connection& operator=(const FX11Connection&) = delete;

	// The connection; null when there is no server, or none any more.
	Display* Get() const;

	// True once a connection to an X server broke in this run.
	static bool IsServerLost();
	// False when the server is lost, also when it went away since it was last asked anything: a connection
	// the server has closed is read to its end, which records the loss. Waits for nothing. Call it with an
	// FX11ErrorTrap in place.
	static bool IsServerThere(Display* Connection);

private:
	Display* Connection;
};
