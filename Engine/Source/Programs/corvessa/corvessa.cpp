// The application: the engine loop with the default content linked in. The engine finds the game
// instance class through Config/DefaultEngine.ini beside the executable's project folder.
#include "EngineLoop.h"
#include "LauncherOptions.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

#include <cstdio>

namespace
{
// The program's project folder or its configuration is not there (sysexits' EX_CONFIG).
constexpr int ProjectMissingStatus = 78;
}

int main(int ArgC, char** ArgV)
{
	FCommandLine::BuildFromArgV(ArgC, ArgV);
	// Without its project the engine would start no content and wait for ever, and its log would make
	// folders where no project is: say what is missing instead, before anything is written.
	FString Problem;
	if (!FEngineLoop::FindProject(Problem))
	{
		if (FParse::Param(FCommandLine::Get(), TEXT("help")))
		{
			std::fputs(FLauncherOptions::Usage(), stdout);
			return 0;
		}
		std::fprintf(stderr, "corvessa: %s\n", *Problem);
		return ProjectMissingStatus;
	}
	// The console belongs to the user interface; the log goes to Saved/Logs/corvessa.log, and with -log to
	// standard error as well.
	if (!FParse::Param(FCommandLine::Get(), TEXT("log")))
	{
		FOutputDeviceRedirector::Get().SetStandardErrorEnabled(false);
	}
	FEngineLoop EngineLoop;
	return EngineLoop.Run(ArgC, ArgV);
}
