// Command-line options of the staged launcher.
#include "StagedLauncherTest.h"

namespace
{
bool Contains(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}
}

TEST_F(FStagedLauncherTest, OptionsThatAreNotTheLaunchersEndWithUsageStatusAndFetchNothing)
{
	// The third case has its bad option behind an accepted one, so the launcher must check the
	// whole command line before it acts on any of it.
	const struct
	{
		std::vector<std::string> Options;
		const char* Message;
	} Cases[] = {
		{{"-bogus"}, "unknown option '-bogus'"},
		{{"launch"}, "unknown option 'launch'"},
		{{"-noupdate", "--status"}, "unknown option '--status'"},
		{{"-launch", "-stop"}, "-launch cannot be combined"},
	};
	for (const auto& Case : Cases)
	{
		const FLauncherRun Result = Run(Case.Options);
		// 64 is EX_USAGE of sysexits.h, which keeps a mistyped command apart from an update that
		// failed with 1.
		EXPECT_EQ(Result.ExitStatus, 64) << Case.Message;
		EXPECT_TRUE(Contains(Result.Err, Case.Message)) << Result.Err;
		EXPECT_TRUE(Contains(Result.Err, "usage: corvessa")) << Result.Err;
	}
	EXPECT_TRUE(Server.RequestedPaths().empty()) << "no update starts after a usage error";
}

TEST_F(FStagedLauncherTest, NoUpdateAndHelpTouchNoBucket)
{
	// Spelled with capitals here and as -noupdate in the test above: both must be recognised.
	const FLauncherRun Skipped = Run({"-NoUpdate"});
	EXPECT_EQ(Skipped.ExitStatus, 0) << Skipped.Out << Skipped.Err;
	EXPECT_TRUE(Contains(Skipped.Out, "Update skipped; installed package version: none")) << Skipped.Out;

	const FLauncherRun Help = Run({"-help"});
	EXPECT_EQ(Help.ExitStatus, 0);
	EXPECT_TRUE(Contains(Help.Out, "-launch")) << Help.Out;

	// Covers both runs, as the request record is not cleared between them.
	EXPECT_TRUE(Server.RequestedPaths().empty());
}
