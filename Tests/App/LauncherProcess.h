#pragma once

#include <string>
#include <vector>

// One run of a program as a separate process, with what it wrote and how it ended.
struct FLauncherRun
{
	int ExitStatus = -1; // the exit status, or -1 when it did not exit normally (or could not start)
	std::string Out;     // standard output (under a pseudo-terminal: everything the terminal showed)
	std::string Err;     // standard error (empty under a pseudo-terminal, where it is merged into Out)
};

// Runs Program with Arguments, standard input closed, until it ends; a run that goes past a generous cap
// is killed, as a guard against a hanging test, and reported as not exited. Environment ("NAME=value") is
// added to this process's environment for it alone, in place of a variable of the same name.
FLauncherRun RunProcess(const std::string& Program, const std::vector<std::string>& Arguments,
	const std::vector<std::string>& Environment = {});

// As RunProcess, but done once the program has exited, whatever still holds its output: bOutStreamsEnded tells
// whether its standard output and error had reached their end by then, so that no process it started held
// them on.
FLauncherRun RunProcessUntilExit(
	const std::string& Program, const std::vector<std::string>& Arguments, bool& bOutStreamsEnded);

// As RunProcess, with the program on a pseudo-terminal of its own (through util-linux `script`), so that it
// finds its output to be a terminal.
FLauncherRun RunProcessOnTerminal(const std::string& Program, const std::vector<std::string>& Arguments);
