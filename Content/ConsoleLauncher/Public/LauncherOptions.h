#pragma once

#include "CoreMinimal.h"

// What the user asked for on the command line, in the engine's "-Name" style. The engine's own settings
// ("-ini:File:[Section]:Key=Value", "-log") belong to the engine and are passed over.
struct FLauncherOptions
{
	bool bLaunch = false;   // start the companion after a successful update
	bool bStatus = false;   // no update: tell whether the companion runs and shows a window
	bool bStop = false;     // no update: stop the companion
	bool bNoUpdate = false; // skip the update
	bool bHelp = false;     // print the usage and do nothing else

	// True when the update should run.
	bool WantsUpdate() const { return !bNoUpdate && !bStatus && !bStop; }

	// Reads every token of CommandLine; false, with the reason in OutError, for a token that is neither an
	// option of the launcher nor an engine setting, or for options that contradict each other.
	static bool Parse(const TCHAR* CommandLine, FLauncherOptions& OutOptions, FString& OutError);

	static const TCHAR* Usage();
};
