/*
 * Reads a process's command line and descriptors from /proc, and kills and reaps processes. Both
 * readers give an empty result when the process's entry cannot be opened.
 */
#include "TestProcesses.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

std::vector<std::string> CommandLineOf(const pid_t Pid)
{
	std::ifstream File("/proc/" + std::to_string(Pid) + "/cmdline", std::ios::binary);
	const std::string Raw((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
	std::vector<std::string> Words;
	for (std::size_t Start = 0; Start < Raw.size();)
	{
		// A NUL ends each word: "ls\0-l\0" gives Stop 2, then 5, and Start finishes at 6, the
		// size.
		const std::size_t Stop = Raw.find('\0', Start);
		Words.push_back(Raw.substr(Start, Stop - Start));
		Start = Stop + 1;
	}
	return Words;
}

std::map<int, std::string> DescriptorsOf(const pid_t Pid)
{
	std::map<int, std::string> Descriptors;
	std::error_code Error;
	for (const auto& Entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Error))
	{
		std::error_code LinkError;
		// A descriptor may close between the listing and this read; it is then left out.
		const std::filesystem::path Target = std::filesystem::read_symlink(Entry.path(), LinkError);
		if (!LinkError)
		{
			Descriptors[std::stoi(Entry.path().filename().string())] = Target.string();
		}
	}
	return Descriptors;
}

void EndAndReap(const pid_t Pid)
{
	::kill(Pid, SIGKILL);
	// Only an interrupted wait is repeated; any other error ends the loop.
	while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}
