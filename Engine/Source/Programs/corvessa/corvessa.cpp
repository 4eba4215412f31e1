// The application: the engine loop with the default content linked in. The engine finds the game
// instance class through Config/DefaultEngine.ini beside the executable's project folder.
#include "EngineLoop.h"
#include "Logging/OutputDeviceRedirector.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

int main(int ArgC, char** ArgV)
{
	// The console belongs to the user interface; the log goes to Saved/Logs/corvessa.log, and with -log to
	// standard error as well.
	FCommandLine::BuildFromArgV(ArgC, ArgV);
	if (!FParse::Param(FCommandLine::Get(), TEXT("log")))
	{
		FOutputDeviceRedirector::Get().SetStandardErrorEnabled(false);
	}
	FEngineLoop EngineLoop;
	return EngineLoop.Run(ArgC, ArgV);
}
