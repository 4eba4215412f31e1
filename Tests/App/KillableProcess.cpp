/*
 * Starts a child process with its standard streams on /dev/null and follows it by pid until it is
 * reaped, after which bEnded keeps that pid, now free for reuse, from being waited on or killed
 * again.
 */
#include "KillableProcess.h"

#include "TestProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

FKillableProcess::FKillableProcess(const std::string& Program, const std::vector<std::string>& Arguments)
{
	std::vector<std::string> Argv{Program};
	Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
	std::vector<char*> Pointers;
	for (std::string& Argument : Argv)
	{
		// These pointers lead into Argv's strings, so Argv must not grow after this.
		Pointers.push_back(Argument.data());
	}
	Pointers.push_back(nullptr);

	posix_spawn_file_actions_t Actions;
	::posix_spawn_file_actions_init(&Actions);
	for (const int Stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
	{
		const int Mode = Stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
		::posix_spawn_file_actions_addopen(&Actions, Stream, "/dev/null", Mode, 0);
	}
	if (::posix_spawn(&Pid, Pointers[0], &Actions, nullptr, Pointers.data(), environ) != 0)
	{
		// With -1, HasEnded returns before waitpid, which would take -1 to mean any child.
		Pid = -1;
	}
	::posix_spawn_file_actions_destroy(&Actions);
}

FKillableProcess::~FKillableProcess()
{
	Kill();
}

void FKillableProcess::LowerPriority()
{
	if (IsStarted())
	{
		::setpriority(PRIO_PROCESS, Pid, 19);
	}
}

bool FKillableProcess::HasEnded()
{
	if (bEnded || Pid <= 0)
	{
		return true;
	}
	int WaitStatus = 0;
	if (::waitpid(Pid, &WaitStatus, WNOHANG) != Pid)
	{
		return false;
	}
	bEnded = true;
	// An exit code of 3 gives 3; death by a signal gives -1.
	Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
	return true;
}

void FKillableProcess::Kill()
{
	if (!HasEnded())
	{
		EndAndReap(Pid);
		bEnded = true;
	}
}
