#include "FakeCompanionProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// Guards so that a broken fixture fails a test instead of hanging it.
constexpr int AnswerTimeoutMs = 10000;
constexpr auto ExitTimeout = std::chrono::seconds(10);

// A connected socket pair: one end for us, one for the child's standard input and output. A socket rather
// than pipes, so that writing to an ended program gives an error instead of SIGPIPE.
class FSocketPair
{
public:
	FSocketPair()
	{
		if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends) != 0)
		{
			Ends[0] = Ends[1] = -1;
		}
	}
	~FSocketPair()
	{
		for (const int End : Ends)
		{
			if (End >= 0)
			{
				::close(End);
			}
		}
	}
	FSocketPair(const FSocketPair&) = delete;
	FSocketPair& operator=(const FSocketPair&) = delete;

	bool IsOpen() const { return Ends[0] >= 0; }
	int Ours() const { return Ends[0]; }
	int Childs() const { return Ends[1]; }
	int ReleaseOurs() { return std::exchange(Ends[0], -1); }

private:
	int Ends[2];
};

// Reads the program's output up to the next line equal to Expected; false at its end or after the guard time.
bool WaitForLine(int Fd, const std::string& Expected)
{
	std::string Line;
	for (;;)
	{
		pollfd Poll{Fd, POLLIN, 0};
		const int Ready = ::poll(&Poll, 1, AnswerTimeoutMs);
		if (Ready < 0 && errno == EINTR)
		{
			continue;
		}
		if (Ready <= 0)
		{
			return false;
		}
		char Character;
		if (::read(Fd, &Character, 1) != 1)
		{
			return false;
		}
		if (Character != '\n')
		{
			Line += Character;
		}
		else if (Line == Expected)
		{
			return true;
		}
		else
		{
			Line.clear();
		}
	}
}

struct FSpawned
{
	pid_t Pid;
	int Channel;
};

// Starts the image with its standard input and output on a socket; the child's end is closed here once it
// has it, so that its exit shows as the end of the channel.
std::optional<FSpawned> Spawn(const std::string& ImagePath, const std::string& Window, std::optional<uid_t> User,
	gid_t Group)
{
	FSocketPair Sockets;
	if (!Sockets.IsOpen())
	{
		return std::nullopt;
	}
	// Everything the child needs is prepared before fork: after it only async-signal-safe calls follow.
	std::string WindowArgument = Window;
	std::vector<char*> Arguments{const_cast<char*>(ImagePath.c_str()), const_cast<char*>("--window"),
		WindowArgument.data(), nullptr};
	const pid_t Pid = ::fork();
	if (Pid < 0)
	{
		return std::nullopt;
	}
	if (Pid == 0)
	{
		if (::dup2(Sockets.Childs(), STDIN_FILENO) < 0 || ::dup2(Sockets.Childs(), STDOUT_FILENO) < 0)
		{
			::_exit(126);
		}
		if (User && (::setgroups(0, nullptr) != 0 || ::setgid(Group) != 0 || ::setuid(*User) != 0))
		{
			::_exit(126);
		}
		::execv(Arguments[0], Arguments.data());
		::_exit(127);
	}
	return FSpawned{Pid, Sockets.ReleaseOurs()};
}
}

const char* FFakeCompanionProcess::ProgramPath()
{
	return FAKE_COMPANION_PATH;
}

std::unique_ptr<FFakeCompanionProcess> FFakeCompanionProcess::Start(const FOptions& Options, std::string& OutError)
{
	namespace fs = std::filesystem;
	std::error_code Error;
	fs::create_directories(Options.Folder, Error);
	const std::string ImagePath = (fs::path(Options.Folder) / Options.ImageName).string();
	if (!fs::copy_file(ProgramPath(), ImagePath, fs::copy_options::overwrite_existing, Error))
	{
		OutError = "cannot copy the fake companion to " + ImagePath + ": " + Error.message();
		return nullptr;
	}
	fs::permissions(ImagePath, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
		fs::perms::others_read | fs::perms::others_exec, Error);

	gid_t Group = 0;
	if (Options.RunAsUser)
	{
		const passwd* User = ::getpwuid(*Options.RunAsUser);
		if (!User)
		{
			OutError = "no such user id " + std::to_string(*Options.RunAsUser);
			return nullptr;
		}
		Group = User->pw_gid;
	}

	const std::optional<FSpawned> Spawned = Spawn(ImagePath, Options.Window, Options.RunAsUser, Group);
	if (!Spawned)
	{
		OutError = "cannot start " + ImagePath;
		return nullptr;
	}
	std::unique_ptr<FFakeCompanionProcess> Process(
		new FFakeCompanionProcess(Spawned->Pid, ImagePath, Spawned->Channel));
	if (!WaitForLine(Process->Channel, "ready"))
	{
		OutError = "the fake companion (--window " + Options.Window + ") did not report ready";
		return nullptr;
	}
	return Process;
}

FFakeCompanionProcess::~FFakeCompanionProcess()
{
	::close(Channel);
	if (!ExitStatus)
	{
		::kill(Pid, SIGKILL);
		Reap(0);
	}
}

bool FFakeCompanionProcess::Reap(int Options)
{
	int Status = 0;
	pid_t Result;
	do
	{
		Result = ::waitpid(Pid, &Status, Options);
	} while (Result < 0 && errno == EINTR);
	if (Result == Pid)
	{
		ExitStatus = Status;
		return true;
	}
	return false;
}

bool FFakeCompanionProcess::IsAlive()
{
	return !ExitStatus && ::send(Channel, "ping\n", 5, MSG_NOSIGNAL) == 5 && WaitForLine(Channel, "pong");
}

bool FFakeCompanionProcess::WaitUntilKilled()
{
	const auto Deadline = std::chrono::steady_clock::now() + ExitTimeout;
	while (!ExitStatus && !Reap(WNOHANG) && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return ExitStatus && WIFSIGNALED(*ExitStatus) && WTERMSIG(*ExitStatus) == SIGKILL;
}
