/*
 * Keeps one command line for the whole process as a single string; the pointer from Get points
 * into that string, so a later Set or BuildFromArgV can invalidate it.
 */
#include "Misc/CommandLine.h"

#include <string>

namespace
{
std::string& CommandLineStorage()
{
	static std::string Storage;
	return Storage;
}
}

void FCommandLine::Set(const TCHAR* NewCommandLine)
{
	CommandLineStorage() = NewCommandLine ? NewCommandLine : "";
}

const TCHAR* FCommandLine::Get()
{
	return CommandLineStorage().c_str();
}

void FCommandLine::BuildFromArgV(int32 ArgC, char** ArgV)
{
	std::string Joined;
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		const std::string Argument = ArgV[Index];
		if (!Joined.empty())
		{
			Joined += ' ';
		}
		// Quoting keeps an argument with a blank in one piece: the arguments -a and b c are stored
		// as -a "b c".
		if (Argument.find_first_of(" \t") != std::string::npos)
		{
			Joined += '"' + Argument + '"';
		}
		else
		{
			Joined += Argument;
		}
	}
	CommandLineStorage() = std::move(Joined);
}
