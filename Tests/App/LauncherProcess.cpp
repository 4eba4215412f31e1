#include "LauncherProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

// Reads both pipes until the program has closed them (or the cap is reached).
bool Drain(FPipe& Out, FPipe& Err, FLauncherRun& Run)
{
	const auto Deadline = std::chrono::steady_clock::now() + RunCap;
	pollfd Watched[2] = {{Out.ReadEnd(), POLLIN, 0}, {Err.ReadEnd(), POLLIN, 0}};
	std::string* Targets[2] = {&Run.Out, &Run.Err};
	while (Watched[0].fd >= 0 || Watched[1].fd >= 0)
	{
		const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
		if (Left.count() <= 0)
		{
			return false;
		}
		if (::poll(Watched, 2, static_cast<int>(Left.count())) < 0)
		{
			continue;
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
	return true;
}

FLauncherRun Spawn(std::vector<std::string> Argv, std::vector<std::string> Environment = {})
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
	if (!Drain(Out, Err, Run))
	{
		::kill(Child, SIGKILL);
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
	return Spawn(std::move(Argv), Environment);
}

FLauncherRun RunProcessOnTerminal(const std::string& Program, const std::vector<std::string>& Arguments)
{
	std::string Command = ShellQuoted(Program);
	for (const std::string& Argument : Arguments)
	{
		Command += " " + ShellQuoted(Argument);
	}
	// -q: no start and end notes, -f: flush at once, -e: the program's exit status, -c: the command.
	return Spawn({"/usr/bin/script", "-qfec", Command, "/dev/null"});
}
