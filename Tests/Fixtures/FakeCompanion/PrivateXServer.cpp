#include "PrivateXServer.h"

#include "WindowManagerCheck.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// Openbox announces itself on the root before it handles the windows mapped meanwhile; its client list
// appears once it does.
bool HasClientList(Display* Connection)
{
	const Atom ClientList = XInternAtom(Connection, "_NET_CLIENT_LIST", True);
	Atom Type = None;
	int Format = 0;
	unsigned long Count = 0;
	unsigned long BytesAfter = 0;
	unsigned char* Data = nullptr;
	const bool bRead = ClientList != None && XGetWindowProperty(Connection, DefaultRootWindow(Connection), ClientList,
		0, 0, False, AnyPropertyType, &Type, &Format, &Count, &BytesAfter, &Data) == Success;
	if (Data)
	{
		XFree(Data);
	}
	return bRead && Type != None;
}

bool HasExited(pid_t Pid)
{
	return ::waitpid(Pid, nullptr, WNOHANG) == Pid;
}
}

FPrivateXServer::FPrivateXServer(bool bWithWindowManager)
{
	for (int Number = FirstDisplay; Number <= LastDisplay && Server < 0; ++Number)
	{
		if (!StartServer(Number))
		{
			EndAndReap(Server);
		}
	}
	bUp = Server > 0 && (!bWithWindowManager || StartWindowManager());
}

FPrivateXServer::~FPrivateXServer()
{
	EndAndReap(Manager);
	EndAndReap(Server);
}

void FPrivateXServer::Kill()
{
	EndAndReap(Server);
}

// False when the number is taken or the server does not take connections; another test or user may take
// the same free number at the same moment, and then one of the two servers ends at once.
bool FPrivateXServer::StartServer(int Number)
{
	const std::string Name = ":" + std::to_string(Number);
	if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(Number)) ||
		std::filesystem::exists("/tmp/.X" + std::to_string(Number) + "-lock"))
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
	if (Connection)
	{
		XCloseDisplay(Connection);
	}
	return bManaged;
}
