#include "PrivateXServer.h"

#include "WindowManagerCheck.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Display numbers apart from those scripts/test and a desktop use.
constexpr int FirstDisplay = 200;
constexpr int LastDisplay = 299;
// Bounds the waits for a server or manager to come up, as a guard against a hanging test.
constexpr int StartPolls = 1000;
constexpr useconds_t PollMicroseconds = 10000;

// Starts a program found on PATH with its output discarded and DISPLAY set to Display; -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& Arguments, const std::string& Display)
{
	std::vector<char*> Argv;
	for (const std::string& Argument : Arguments)
	{
		Argv.push_back(const_cast<char*>(Argument.c_str()));
	}
	Argv.push_back(nullptr);
	const std::string DisplayVariable = "DISPLAY=" + Display;
	std::vector<char*> Environment;
	for (char** Variable = environ; *Variable; ++Variable)
	{
		if (std::strncmp(*Variable, "DISPLAY=", 8) != 0)
		{
			Environment.push_back(*Variable);
		}
	}
	Environment.push_back(const_cast<char*>(DisplayVariable.c_str()));
	Environment.push_back(nullptr);

	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t Pid = -1;
	const int Error = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Environment.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Error == 0 ? Pid : -1;
}

void EndAndReap(pid_t& Pid)
{
	if (Pid > 0)
	{
		::kill(Pid, SIGKILL);
		while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR)
		{
		}
	}
	Pid = -1;
}

// The items of the named property that were read (up to Length), when the window has the property; of the
// given type, or of any with AnyPropertyType.
std::optional<unsigned long> PropertyItems(Display* Connection, Window Id, const char* Name, Atom Type, long Length)
{
	const Atom Property = XInternAtom(Connection, Name, True);
	Atom ActualType = None;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* Data = nullptr;
	const bool bRead = Property != None && XGetWindowProperty(Connection, Id, Property, 0, Length, False, Type,
		&ActualType, &Format, &Count, &BytesAfter, &Data) == Success;
	if (Data)
	{
		XFree(Data);
	}
	return (bRead && ActualType != None) ? std::optional<unsigned long>(Count) : std::nullopt;
}

// Openbox announces itself on the root before it handles the windows mapped meanwhile; its client list
// appears once it does.
bool HasClientList(Display* Connection)
{
	return PropertyItems(Connection, DefaultRootWindow(Connection), "_NET_CLIENT_LIST", AnyPropertyType, 0)
		.has_value();
}

std::string LockFile(int Number)
{
	return "/tmp/.X" + std::to_string(Number) + "-lock";
}

std::string SocketFile(int Number)
{
	return "/tmp/.X11-unix/X" + std::to_string(Number);
}

// A number is taken while the server named in its lock file runs. An ended server (one killed, as a crash
// would) leaves its files behind, and a new server takes them over.
bool IsTaken(int Number)
{
	std::ifstream Lock(LockFile(Number));
	pid_t Owner = 0;
	if (!(Lock >> Owner))
	{
		return std::filesystem::exists(LockFile(Number)) || std::filesystem::exists(SocketFile(Number));
	}
	return Owner > 0 && (::kill(Owner, 0) == 0 || errno != ESRCH);
}

bool HasWmState(Display* Connection, Window Id)
{
	const Atom WmState = XInternAtom(Connection, "WM_STATE", True);
	return WmState != None && PropertyItems(Connection, Id, "WM_STATE", WmState, 1) == 1u;
}

// Openbox may leave the windows mapped while it starts up unhandled until something else happens on the
// display, which a test would see as windows it never manages. Each window mapped here is such a happening,
// until the manager handles one of them; they are gone again before the server is handed over.
bool HandlesNewWindows(Display* Connection)
{
	constexpr int Probes = 50;
	constexpr int PollsPerProbe = 5;
	std::vector<Window> Mapped;
	bool bHandled = false;
	for (int Probe = 0; Probe < Probes && !bHandled; ++Probe)
	{
		Mapped.push_back(XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 1, 1, 0, 0, 0));
		XMapWindow(Connection, Mapped.back());
		for (int Poll = 0; Poll < PollsPerProbe && !bHandled; ++Poll)
		{
			XSync(Connection, False);
			bHandled = std::any_of(Mapped.begin(), Mapped.end(),
				[Connection](Window Id) { return HasWmState(Connection, Id); });
			if (!bHandled)
			{
				::usleep(PollMicroseconds);
			}
		}
	}
	for (const Window Id : Mapped)
	{
		XDestroyWindow(Connection, Id);
	}
	XSync(Connection, False);
	return bHandled;
}

bool HasExited(pid_t Pid)
{
	return ::waitpid(Pid, nullptr, WNOHANG) == Pid;
}
}

FPrivateXServer::FPrivateXServer(bool bWithWindowManager)
{
	for (int Candidate = FirstDisplay; Candidate <= LastDisplay && Server < 0; ++Candidate)
	{
		if (!StartServer(Candidate))
		{
			EndAndReap(Server);
		}
	}
	bUp = Server > 0 && (!bWithWindowManager || StartWindowManager());
}

FPrivateXServer::~FPrivateXServer()
{
	EndAndReap(Manager);
	Kill();
}

void FPrivateXServer::Kill()
{
	const bool bStarted = Server > 0 && Number >= 0;
	EndAndReap(Server);
	// A killed server cannot remove its files; left behind, they would keep the number taken for every
	// later test until one takes the files over.
	if (bStarted)
	{
		std::error_code Ignored;
		std::filesystem::remove(LockFile(Number), Ignored);
		std::filesystem::remove(SocketFile(Number), Ignored);
	}
}

// False when the number is taken or the server does not take connections; another test or user may take
// the same free number at the same moment, and then one of the two servers ends at once.
bool FPrivateXServer::StartServer(int Candidate)
{
	const std::string Name = ":" + std::to_string(Candidate);
	if (IsTaken(Candidate))
	{
		return false;
	}
	// -noreset: an X server resets when its last client leaves and refuses connections meanwhile.
	Server = Spawn({"Xvfb", Name, "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"}, Name);
	for (int Poll = 0; Server > 0 && Poll < StartPolls; ++Poll)
	{
		if (HasExited(Server))
		{
			Server = -1;
			return false;
		}
		if (Display* Connection = XOpenDisplay(Name.c_str()))
		{
			XCloseDisplay(Connection);
			DisplayName = Name;
			Number = Candidate;
			return true;
		}
		::usleep(PollMicroseconds);
	}
	return false;
}

bool FPrivateXServer::StartWindowManager()
{
	Manager = Spawn({"openbox", "--sm-disable"}, DisplayName);
	Display* Connection = XOpenDisplay(DisplayName.c_str());
	bool bManaged = false;
	for (int Poll = 0; Connection && Manager > 0 && Poll < StartPolls && !bManaged; ++Poll)
	{
		bManaged = HasWindowManager(Connection) && HasClientList(Connection);
		if (!bManaged)
		{
			::usleep(PollMicroseconds);
		}
	}
	bManaged = bManaged && HandlesNewWindows(Connection);
	if (Connection)
	{
		XCloseDisplay(Connection);
	}
	return bManaged;
}
