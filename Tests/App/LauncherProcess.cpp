#include "LauncherProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

extern char** environ;

namespace
{
// No run of the launcher against a loopback server comes near this; it only keeps a broken build from
// hanging the test run.
constexpr std::chrono::seconds RunCap(120);

class FPipe
{
public:
	FPipe()
	{
		if (::pipe2(Ends, O_CLOEXEC) != 0)
		{
			Ends[0] = Ends[1] = -1;
		}
	}
	~FPipe()
	{
		CloseRead();
		CloseWrite();
	}
	FPipe(const FPipe&) = delete;
	FPipe& operator=(const FPipe&) = delete;

	bool IsOpen() const { return Ends[0] >= 0; }
	int ReadEnd() const { return Ends[0]; }
	int WriteEnd() const { return Ends[1]; }
	void CloseRead() { Close(Ends[0]); }
	void CloseWrite() { Close(Ends[1]); }

private:
	static void Close(int& End)
	{
		if (End >= 0)
		{
			::close(End);
			End = -1;
		}
	}

	int Ends[2];
};

// The file actions of one spawn, released however the spawn went.
class FSpawnActions
{
public:
	FSpawnActions() { ::posix_spawn_file_actions_init(&Actions); }
	~FSpawnActions() { ::posix_spawn_file_actions_destroy(&Actions); }
	FSpawnActions(const FSpawnActions&) = delete;
	FSpawnActions& operator=(const FSpawnActions&) = delete;

	posix_spawn_file_actions_t* Get() { return &Actions; }

private:
	posix_spawn_file_actions_t Actions;
};

enum class EDrainEnd
{
	StreamsEnded,    // both pipes reached their end
	ExitedHoldingOn, // the program exited while a process it left still holds a pipe
	CapReached,
};

// Reads what is in the pipe now without waiting; true when no writer is left and it has been read to its end.
bool ReadToEnd(int Fd, std::string& Target)
{
	::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) | O_NONBLOCK);
	char Buffer[4096];
	for (;;)
	{
		const ssize_t Count = ::read(Fd, Buffer, sizeof(Buffer));
		if (Count <= 0)
		{
			return Count == 0;
		}
		Target.append(Buffer, static_cast<size_t>(Count));
	}
}

// Reads both pipes until the program has closed them (or the cap is reached). With an ExitFd, a pidfd of
// the program, it stops once the program has exited and what it wrote has been read, even while a process
// the program started holds a pipe on.
EDrainEnd Drain(FPipe& Out, FPipe& Err, FLauncherRun& Run, int ExitFd)
{
	const auto Deadline = std::chrono::steady_clock::now() + RunCap;
	pollfd Watched[3] = {{Out.ReadEnd(), POLLIN, 0}, {Err.ReadEnd(), POLLIN, 0}, {ExitFd, POLLIN, 0}};
	std::string* Targets[2] = {&Run.Out, &Run.Err};
	while (Watched[0].fd >= 0 || Watched[1].fd >= 0)
	{
		const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
		if (Left.count() <= 0)
		{
			return EDrainEnd::CapReached;
		}
		if (::poll(Watched, 3, static_cast<int>(Left.count())) < 0)
		{
			continue;
		}
		if (Watched[2].revents)
		{
			bool bEnded = true;
			for (int Index = 0; Index < 2; ++Index)
			{
				bEnded = (Watched[Index].fd < 0 || ReadToEnd(Watched[Index].fd, *Targets[Index])) && bEnded;
			}
			return bEnded ? EDrainEnd::StreamsEnded : EDrainEnd::ExitedHoldingOn;
		}
		for (int Index = 0; Index < 2; ++Index)
		{
			if (Watched[Index].fd < 0 || !Watched[Index].revents)
			{
				continue;
			}
			char Buffer[4096];
			const ssize_t Count = ::read(Watched[Index].fd, Buffer, sizeof(Buffer));
			if (Count > 0)
			{
				Targets[Index]->append(Buffer, static_cast<size_t>(Count));
			}
			else
			{
				Watched[Index].fd = -1;
			}
		}
	}
	return EDrainEnd::StreamsEnded;
}

// Runs Argv with its output on pipes and Environment added to this process's; bUntilExit: done at the
// program's exit (see Drain).
FLauncherRun Spawn(std::vector<std::string> Argv, bool bUntilExit, bool* OutStreamsEnded,
	std::vector<std::string> Environment = {})
{
	FLauncherRun Run;
	FPipe Out;
	FPipe Err;
	if (!Out.IsOpen() || !Err.IsOpen())
	{
		return Run;
	}
	FSpawnActions Actions;
	::posix_spawn_file_actions_addopen(Actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	::posix_spawn_file_actions_adddup2(Actions.Get(), Out.WriteEnd(), STDOUT_FILENO);
	::posix_spawn_file_actions_adddup2(Actions.Get(), Err.WriteEnd(), STDERR_FILENO);
	std::vector<char*> Pointers;
	for (std::string& Argument : Argv)
	{
		Pointers.push_back(Argument.data());
	}
	Pointers.push_back(nullptr);
	// An added variable takes the place of this process's one of the same name.
	std::vector<char*> Variables;
	for (char** Variable = environ; *Variable; ++Variable)
	{
		const std::string_view Name(*Variable, std::strcspn(*Variable, "="));
		const bool bReplaced = std::any_of(Environment.begin(), Environment.end(),
			[&](const std::string& Added) { return Added.compare(0, Name.size() + 1, std::string(Name) + "=") == 0; });
		if (!bReplaced)
		{
			Variables.push_back(*Variable);
		}
	}
	for (std::string& Variable : Environment)
	{
		Variables.push_back(Variable.data());
	}
	Variables.push_back(nullptr);
	pid_t Child = -1;
	if (::posix_spawn(&Child, Pointers[0], Actions.Get(), nullptr, Pointers.data(), Variables.data()) != 0)
	{
		return Run;
	}
	Out.CloseWrite();
	Err.CloseWrite();
	const int ExitFd = bUntilExit ? static_cast<int>(::syscall(SYS_pidfd_open, Child, 0)) : -1;
	const EDrainEnd End = Drain(Out, Err, Run, ExitFd);
	if (ExitFd >= 0)
	{
		::close(ExitFd);
	}
	if (End == EDrainEnd::CapReached)
	{
		::kill(Child, SIGKILL);
	}
	if (OutStreamsEnded)
	{
		*OutStreamsEnded = End == EDrainEnd::StreamsEnded;
	}
	int Status = 0;
	while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR)
	{
	}
	Run.ExitStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	return Run;
}

std::string ShellQuoted(const std::string& Word)
{
	std::string Quoted = "'";
	for (const char Character : Word)
	{
		Quoted += Character == '\'' ? std::string("'\\''") : std::string(1, Character);
	}
	return Quoted + "'";
}
}

FLauncherRun RunProcess(
	const std::string& Program, const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment)
{
	std::vector<std::string> Argv{Program};
	Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
	return Spawn(std::move(Argv), false, nullptr, Environment);
}

FLauncherRun RunProcessUntilExit(
	const std::string& Program, const std::vector<std::string>& Arguments, bool& bOutStreamsEnded)
{
	std::vector<std::string> Argv{Program};
	Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
	return Spawn(std::move(Argv), true, &bOutStreamsEnded);
}

FLauncherRun RunProcessOnTerminal(const std::string& Program, const std::vector<std::string>& Arguments)
{
	std::string Command = ShellQuoted(Program);
	for (const std::string& Argument : Arguments)
	{
		Command += " " + ShellQuoted(Argument);
	}
	// -q: no start and end notes, -f: flush at once, -e: the program's exit status, -c: the command.
	return Spawn({"/usr/bin/script", "-qfec", Command, "/dev/null"}, false, nullptr);
}
