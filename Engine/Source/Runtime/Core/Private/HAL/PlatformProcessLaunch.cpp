#include "HAL/PlatformProcess.h"

#include "HAL/RegularFile.h"
#include "Misc/Paths.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// What a launching child tells the caller through the status pipe. Each message is one write of fewer than
// PIPE_BUF bytes, so messages from the two processes of a detached launch never interleave.
struct FLaunchMessage
{
	enum EKind : int32
	{
		ProcessId, // the process that runs the program (detached launches only)
		Error,     // errno of the step that failed; the program does not run
	};
	int32 Kind;
	int32 Value;
};

// A pipe closed on exec: its end of output tells the caller that every child has either run the program
// or given up.
class FStatusPipe
{
public:
	FStatusPipe()
	{
		if (::pipe2(Ends, O_CLOEXEC) != 0)
		{
			Ends[0] = Ends[1] = -1;
		}
	}
	~FStatusPipe()
	{
		CloseRead();
		CloseWrite();
	}
	FStatusPipe(const FStatusPipe&) = delete;
	FStatusPipe& operator=(const FStatusPipe&) = delete;

	bool IsOpen() const { return Ends[0] >= 0; }
	int ReadEnd() const { return Ends[0]; }
	int WriteEnd() const { return Ends[1]; }
	void CloseRead() { CloseEnd(Ends[0]); }
	void CloseWrite() { CloseEnd(Ends[1]); }

private:
	static void CloseEnd(int& End)
	{
		if (End >= 0)
		{
			::close(End);
			End = -1;
		}
	}

	int Ends[2];
};

std::vector<std::string> SplitParameters(std::string_view Parms)
{
	std::vector<std::string> Words;
	std::string Word;
	bool bInWord = false;
	bool bQuoted = false;
	for (const char Character : Parms)
	{
		if (Character == '"')
		{
			bQuoted = !bQuoted;
			bInWord = true; // "" is an empty word
		}
		else if (!bQuoted && (Character == ' ' || (Character >= '\t' && Character <= '\r')))
		{
			if (bInWord)
			{
				Words.push_back(std::move(Word));
				Word.clear();
				bInWord = false;
			}
		}
		else
		{
			Word += Character;
			bInWord = true;
		}
	}
	if (bInWord)
	{
		Words.push_back(std::move(Word));
	}
	return Words;
}

// Everything a child needs, prepared before fork: the caller may run other threads, so between fork and
// exec a child makes only async-signal-safe calls.
struct FLaunchPlan
{
	std::string Executable;
	std::string WorkingDirectory; // empty: the caller's
	std::vector<std::string> Arguments;
	std::vector<char*> Argv;
	int DescriptorLimit = 0; // one past the highest descriptor number this process may hold
};

// Windows runs any program file it is asked to, while a program saved here (a downloaded one, say) has no
// permission to execute. A file that is a program (an ELF image or a "#!" script) gets that permission
// for everyone who may read it, as a Windows file system mounted here shows its files; any other file
// keeps its permissions, so one that may not be executed still fails to start.
void AllowProgramExecution(const std::string& Executable)
{
	if (::access(Executable.c_str(), X_OK) == 0)
	{
		return;
	}
	const FRegularFile Program(Executable.c_str());
	char Magic[4] = {};
	if (!Program.IsOpen() || ::read(Program.Descriptor(), Magic, sizeof(Magic)) < 0)
	{
		return;
	}
	const std::string_view Start(Magic, sizeof(Magic));
	if (Start == std::string_view("\x7f" "ELF", 4) || Start.substr(0, 2) == "#!")
	{
		const mode_t Mode = Program.Info().st_mode;
		::fchmod(Program.Descriptor(), Mode | ((Mode & 0444) >> 2));
	}
}

void Report(int StatusFd, FLaunchMessage::EKind Kind, int32 Value)
{
	const FLaunchMessage Message{Kind, Value};
	[[maybe_unused]] const ssize_t Ignored = ::write(StatusFd, &Message, sizeof(Message));
}

// The program starts with every signal at its default and none blocked, whatever the caller had set.
void ResetSignals()
{
	struct sigaction Default = {};
	Default.sa_handler = SIG_DFL;
	for (int Signal = 1; Signal < NSIG; ++Signal)
	{
		::sigaction(Signal, &Default, nullptr);
	}
	sigset_t NoneBlocked;
	::sigemptyset(&NoneBlocked);
	::sigprocmask(SIG_SETMASK, &NoneBlocked, nullptr);
}

// The program gets the standard descriptors and nothing else of the caller's, whatever a library of the
// caller left inheritable. Every other descriptor is closed by the exec, not before it, so that the status
// pipe still tells of a failed exec.
void CloseOnExecAboveStandard(const FLaunchPlan& Plan)
{
	if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
	{
		return;
	}
	// Kernels before 5.11 know no such range call.
	for (int Fd = 3; Fd < Plan.DescriptorLimit; ++Fd)
	{
		::fcntl(Fd, F_SETFD, FD_CLOEXEC);
	}
}

[[noreturn]] void RunProgram(const FLaunchPlan& Plan, int StatusFd)
{
	ResetSignals();
	CloseOnExecAboveStandard(Plan);
	if (!Plan.WorkingDirectory.empty() && ::chdir(Plan.WorkingDirectory.c_str()) != 0)
	{
		Report(StatusFd, FLaunchMessage::Error, errno);
		::_exit(127);
	}
	::execv(Plan.Executable.c_str(), Plan.Argv.data());
	Report(StatusFd, FLaunchMessage::Error, errno);
	::_exit(127);
}

// A detached program has no console of its caller on Windows: here it reads, writes and reports to
// /dev/null, so a pipe or terminal of the caller's ends when the caller does, however long the program runs.
// The status pipe sits on a standard descriptor when the caller had closed one; it is moved clear first.
void DetachStandardStreams(int& StatusFd)
{
	if (StatusFd <= STDERR_FILENO)
	{
		StatusFd = ::fcntl(StatusFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
	}
	const int Null = ::open("/dev/null", O_RDWR);
	if (Null < 0)
	{
		Report(StatusFd, FLaunchMessage::Error, errno);
		::_exit(127);
	}
	for (int Standard = STDIN_FILENO; Standard <= STDERR_FILENO; ++Standard)
	{
		if (Null != Standard)
		{
			::dup2(Null, Standard);
		}
	}
	// Above the standard descriptors it is closed by the exec with the rest.
}

// A detached program runs in a grandchild in a session of its own; the child in between ends at once and
// is reaped here, so the program is adopted by the system and never left for the caller to reap.
[[noreturn]] void RunDetached(const FLaunchPlan& Plan, int StatusFd)
{
	::setsid();
	DetachStandardStreams(StatusFd);
	const pid_t Program = ::fork();
	if (Program < 0)
	{
		Report(StatusFd, FLaunchMessage::Error, errno);
		::_exit(127);
	}
	if (Program > 0)
	{
		Report(StatusFd, FLaunchMessage::ProcessId, Program);
		::_exit(0);
	}
	RunProgram(Plan, StatusFd);
}

void WaitForChild(pid_t Child)
{
	while (::waitpid(Child, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}
}

FProcHandle FPlatformProcess::CreateProc(const TCHAR* URL, const TCHAR* Parms, bool bLaunchDetached,
	bool /*bLaunchHidden*/, bool /*bLaunchReallyHidden*/, uint32* OutProcessID, int32 /*PriorityModifier*/,
	const TCHAR* OptionalWorkingDirectory, void* /*PipeWriteChild*/, void* /*PipeReadChild*/)
{
	if (OutProcessID)
	{
		*OutProcessID = 0;
	}
	FLaunchPlan Plan;
	Plan.Executable = FPaths::ConvertRelativePathToFull(FString(URL ? URL : TEXT(""))).ToStdString();
	if (OptionalWorkingDirectory && *OptionalWorkingDirectory)
	{
		Plan.WorkingDirectory = FPaths::ConvertRelativePathToFull(FString(OptionalWorkingDirectory)).ToStdString();
	}
	Plan.Arguments = SplitParameters(Parms ? Parms : TEXT(""));
	Plan.Argv.push_back(Plan.Executable.data());
	for (std::string& Argument : Plan.Arguments)
	{
		Plan.Argv.push_back(Argument.data());
	}
	Plan.Argv.push_back(nullptr);
	Plan.DescriptorLimit = static_cast<int>(::sysconf(_SC_OPEN_MAX));
	AllowProgramExecution(Plan.Executable);

	FStatusPipe Status;
	if (!Status.IsOpen())
	{
		return FProcHandle();
	}
	const pid_t Child = ::fork();
	if (Child < 0)
	{
		return FProcHandle();
	}
	if (Child == 0)
	{
		if (bLaunchDetached)
		{
			RunDetached(Plan, Status.WriteEnd());
		}
		RunProgram(Plan, Status.WriteEnd());
	}
	Status.CloseWrite();

	pid_t Program = bLaunchDetached ? 0 : Child;
	bool bFailed = false;
	FLaunchMessage Message;
	for (;;)
	{
		const ssize_t Count = ::read(Status.ReadEnd(), &Message, sizeof(Message));
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count != static_cast<ssize_t>(sizeof(Message)))
		{
			break;
		}
		if (Message.Kind == FLaunchMessage::ProcessId)
		{
			Program = Message.Value;
		}
		else
		{
			bFailed = true;
		}
	}
	if (bLaunchDetached || bFailed)
	{
		WaitForChild(Child);
	}
	if (bFailed || Program <= 0)
	{
		return FProcHandle();
	}
	if (OutProcessID)
	{
		*OutProcessID = static_cast<uint32>(Program);
	}
	return FProcHandle(static_cast<uint32>(Program));
}
