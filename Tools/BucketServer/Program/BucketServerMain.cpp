// BucketServer --root DIR [--port N]: serves DIR on 127.0.0.1 until SIGINT or SIGTERM.
#include "BucketServer.h"

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace
{

struct Options
{
	std::filesystem::path Root;
	int Port = 0;
};

// Reads the arguments as name and value pairs; a repeated option keeps its last value. An unknown
// name, a missing value, a bad port or an absent root all give nullopt.
std::optional<Options> ParseOptions(int Argc, char** Argv)
{
	Options Parsed;
	for (int Index = 1; Index < Argc; ++Index)
	{
		const std::string_view Name = Argv[Index];
		if (Index + 1 >= Argc)
		{
			return std::nullopt;
		}
		const std::string_view Value = Argv[++Index];
		if (Name == "--root")
		{
			Parsed.Root = std::filesystem::path(Value);
		}
		else if (Name == "--port")
		{
			const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Parsed.Port);
			// Parsing stops at the first non-digit, so "80x" yields 80 but leaves End short of the
			// end and is refused; "70000" parses whole and fails the range.
			if (Error != std::errc() || End != Value.data() + Value.size() || Parsed.Port < 0 || Parsed.Port > 65535)
			{
				return std::nullopt;
			}
		}
		else
		{
			return std::nullopt;
		}
	}
	if (Parsed.Root.empty())
	{
		return std::nullopt;
	}
	return Parsed;
}

} // namespace

int main(int Argc, char** Argv)
{
	const std::optional<Options> Parsed = ParseOptions(Argc, Argv);
	if (!Parsed)
	{
		std::fprintf(stderr, "usage: BucketServer --root DIR [--port N]\n");
		return 2;
	}
	// With an error code passed, a failed lookup returns false instead of throwing.
	std::error_code Error;
	if (!std::filesystem::is_directory(Parsed->Root, Error))
	{
		std::fprintf(stderr, "BucketServer: %s is not a folder\n", Parsed->Root.c_str());
		return 2;
	}

	// Blocked before any thread starts, so every thread inherits the mask and sigwait below receives them.
	sigset_t Signals;
	sigemptyset(&Signals);
	sigaddset(&Signals, SIGINT);
	sigaddset(&Signals, SIGTERM);
	sigaddset(&Signals, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

	corv::tools::BucketServer Server(Parsed->Root);
	if (!Server.Start(Parsed->Port))
	{
		std::fprintf(stderr, "BucketServer: cannot listen on 127.0.0.1:%d: %s\n", Parsed->Port, std::strerror(errno));
		return 1;
	}
	// Reports the port actually bound, which matters when 0 was requested. The flush is needed
	// because piped output is buffered and the process now waits.
	std::printf("port=%d\n", Server.Port());
	std::fflush(stdout);

	// Changes only the awaited set, not the thread mask: SIGPIPE stays blocked, so writing to a
	// closed connection returns an error and does not end the wait.
	sigdelset(&Signals, SIGPIPE);
	int Received = 0;
	sigwait(&Signals, &Received);
	Server.Stop();
	return 0;
}
