#pragma once

#include <string>
#include <sys/types.h>

// An X server of a test's own (Xvfb on a free display number), optionally with a window manager (openbox) on
// it, for cases the shared display cannot show: a desktop without a manager, a server that goes away. The
// destructor ends and reaps both.
class FPrivateXServer
{
public:
	explicit FPrivateXServer(bool bWithWindowManager);
	~FPrivateXServer();
	FPrivateXServer(const FPrivateXServer&) = delete;
	FPrivateXServer& operator=(const FPrivateXServer&) = delete;

	// True when the server, and the manager where one was asked for, came up.
	bool IsUp() const { return bUp; }
	// The display name (":N") to put in DISPLAY.
	const std::string& GetDisplay() const { return DisplayName; }
	// Ends the server at once, as a crash would, and waits until it has gone; its files go with it.
	void Kill();

private:
	bool StartServer(int Candidate);
	bool StartWindowManager();

	pid_t Server = -1;
	pid_t Manager = -1;
	int Number = -1;
	std::string DisplayName;
	bool bUp = false;
};
