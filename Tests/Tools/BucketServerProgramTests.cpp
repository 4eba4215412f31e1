/*
 * Starts the server program as a separate process and checks it from outside: the line it prints,
 * what it serves and its exit status. A pipe brings the child's standard output to ReadLine. The
 * parent has to close its own write end after the start, or reading from a child that ended
 * silently would wait for ever.
 */
#include "CurlClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

// Owns both ends of a pipe. An end at -1 is not open, so a test may close the write end early and
// the destructor will not close it again.
class PipeEnds
{
public:
	PipeEnds()
	{
		if (pipe(Ends) != 0)
		{
			Ends[0] = Ends[1] = -1;
		}
	}
	~PipeEnds()
	{
		CloseWrite();
		if (Ends[0] >= 0)
		{
			close(Ends[0]);
		}
	}
	PipeEnds(const PipeEnds&) = delete;
	PipeEnds& operator=(const PipeEnds&) = delete;

	int Read() const { return Ends[0]; }
	int Write() const { return Ends[1]; }
	void CloseWrite()
	{
		if (Ends[1] >= 0)
		{
			close(Ends[1]);
			Ends[1] = -1;
		}
	}

private:
	int Ends[2];
};

// A started server program; one that is still running when the test ends is killed and reaped.
class ServerProcess
{
public:
	// Taken by value because Argv points into these strings, which have to stay alive and writable
	// until posix_spawn returns. The first is the program's path; PATH is not searched.
	ServerProcess(std::vector<std::string> Arguments, const PipeEnds& Output)
	{
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		posix_spawn_file_actions_adddup2(&Actions, Output.Write(), STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&Actions, Output.Read());
		std::vector<char*> Argv;
		for (std::string& Argument : Arguments)
		{
			Argv.push_back(Argument.data());
		}
		Argv.push_back(nullptr);
		if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
		{
			Pid = -1;
		}
		posix_spawn_file_actions_destroy(&Actions);
	}
	~ServerProcess()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, nullptr, 0);
		}
	}
	ServerProcess(const ServerProcess&) = delete;
	ServerProcess& operator=(const ServerProcess&) = delete;

	bool Started() const { return Pid > 0; }

	// Needs a started child that has not been waited for: with Pid at -1, kill would signal every
	// process it may.
	int SignalAndWait(int Signal)
	{
		kill(Pid, Signal);
		return Wait();
	}

	// The exit status, or -1 when the program did not exit normally.
	int Wait()
	{
		int Status = 0;
		waitpid(Pid, &Status, 0);
		// The system may reuse a reaped id, so it is forgotten here and the destructor kills
		// nothing.
		Pid = -1;
		return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	}

private:
	pid_t Pid = -1;
};

// Reads single bytes so that nothing after the newline is consumed. End of file also ends the
// line, so no output gives an empty string.
std::string ReadLine(int Descriptor)
{
	std::string Line;
	char Byte = 0;
	while (read(Descriptor, &Byte, 1) == 1 && Byte != '\n')
	{
		Line.push_back(Byte);
	}
	return Line;
}

TEST(BucketServerProgram, PrintsItsPortServesTheRootAndEndsOnTerm)
{
	const std::filesystem::path Root =
		std::filesystem::temp_directory_path() / ("bucket-program-" + std::to_string(getpid()));
	std::filesystem::create_directories(Root / "Program");
	std::ofstream(Root / "Program" / "list.json") << R"({"version":"1"})";

	PipeEnds Output;
	ServerProcess Program({BUCKET_SERVER_PROGRAM, "--root", Root.string()}, Output);
	ASSERT_TRUE(Program.Started());
	Output.CloseWrite();

	const std::string Line = ReadLine(Output.Read());
	// Searching backwards from position 0 matches only a prefix: "port=8080" passes and leaves
	// "8080" after five characters.
	ASSERT_EQ(Line.rfind("port=", 0), 0u) << Line;
	const std::string Port = Line.substr(5);

	CurlClient Client;
	const FetchResult Result = Client.Get("http://127.0.0.1:" + Port + "/Program/list.json");
	EXPECT_EQ(Result.Status, 200);
	EXPECT_EQ(Result.Body, R"({"version":"1"})");

	// Zero shows that the program handled the signal and exited by itself; being killed by it
	// would give -1.
	EXPECT_EQ(Program.SignalAndWait(SIGTERM), 0);
	std::filesystem::remove_all(Root);
}

TEST(BucketServerProgram, RefusesAMissingRoot)
{
	PipeEnds Output;
	ServerProcess Program({BUCKET_SERVER_PROGRAM, "--port", "0"}, Output);
	ASSERT_TRUE(Program.Started());
	Output.CloseWrite();
	EXPECT_EQ(ReadLine(Output.Read()), "");
	EXPECT_EQ(Program.Wait(), 2);
}

} // namespace
