/*
 * Turns the command line into the launcher's switches and holds the usage text. Parsing reads
 * token by token, passes over what the engine reads itself, and matches the rest against a table
 * that pairs each name with the flag it sets. An unknown token or a contradictory pair of switches
 * yields false and an error text.
 */
#include "LauncherOptions.h"

#include "Misc/Parse.h"

namespace
{
// Settings the engine reads from the command line itself.
bool IsEngineSetting(const FString& Token)
{
	return Token.StartsWith(TEXT("-ini:")) || Token == TEXT("-log");
}
}

bool FLauncherOptions::Parse(const TCHAR* CommandLine, FLauncherOptions& OutOptions, FString& OutError)
{
	// Starts from defaults, so flags of an earlier parse do not linger. A failed parse can still
	// leave flags set: "-stop -foo" returns false with bStop true.
	OutOptions = FLauncherOptions();
	const struct
	{
		const TCHAR* Name;
		bool FLauncherOptions::*Flag;
	} Switches[] = {
		{TEXT("-launch"), &FLauncherOptions::bLaunch},
		{TEXT("-status"), &FLauncherOptions::bStatus},
		{TEXT("-stop"), &FLauncherOptions::bStop},
		{TEXT("-noupdate"), &FLauncherOptions::bNoUpdate},
		{TEXT("-help"), &FLauncherOptions::bHelp},
	};

	FString Token;
	// A null command line counts as an empty one: no flag is set and the parse succeeds.
	while (CommandLine && FParse::Token(CommandLine, Token))
	{
		if (IsEngineSetting(Token))
		{
			continue;
		}
		bool bKnown = false;
		for (const auto& Switch : Switches)
		{
			if (Token == Switch.Name)
			{
				OutOptions.*Switch.Flag = true;
				bKnown = true;
			}
		}
		if (!bKnown)
		{
			OutError = FString::Printf(TEXT("unknown option '%s'"), *Token);
			return false;
		}
	}
	// Checked after the loop, so the order of the switches does not matter. -status and -stop may
	// go together.
	if (OutOptions.bLaunch && (OutOptions.bStatus || OutOptions.bStop))
	{
		OutError = TEXT("-launch cannot be combined with -status or -stop");
		return false;
	}
	return true;
}

const TCHAR* FLauncherOptions::Usage()
{
	return TEXT(
		"usage: corvessa [-launch] [-noupdate] [-status] [-stop] [-log] [-help]\n"
		"  (no option)  update the companion program and its assets from the bucket\n"
		"  -launch      start the companion after a successful update\n"
		"  -noupdate    skip the update (with -launch: only start the companion)\n"
		"  -status      no update: tell whether the companion runs and shows a window\n"
		"  -stop        no update: stop the companion\n"
		"  -log         also show the log on standard error (it always goes to Saved/Logs/corvessa.log)\n"
		"  -help        print this and do nothing else\n"
		"  -ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=URL   use another bucket\n"
		"exit status: 0 updated, 1 a download failed or the install is not in order yet, 2 the update stopped\n"
		"  unfinished, 64 bad usage, 69 the companion is running (no update under it), 75 another launcher is\n"
		"  updating this install, 78 no project folder or configuration beside the program\n");
}
