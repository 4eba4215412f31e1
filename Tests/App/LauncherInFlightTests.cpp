// The launcher on a terminal while one file takes a while: its line shows that the transfer is alive.
#include "StagedLauncherTest.h"

#include "PathScript.h"

#include <chrono>

// Runs the launcher against a server that holds back one font file, and checks the
// necessary-assets line in both output modes. On a terminal the line is redrawn in place with a
// running time for the file in flight; into a pipe a new line appears per finished file, without a
// time.
TEST_F(FStagedLauncherTest, OnATerminalASlowFileShowsHowLongItHasTaken)
{
	Server.Script(BucketPath("asset/Common/Fonts/Body.fnt"), corv::tools::PathScript::DelayedFile(std::chrono::seconds(2)));
	const FLauncherRun Result = RunOnTerminal();
	ASSERT_EQ(Result.ExitStatus, 0) << Result.Out;

	const std::string Waiting = "\rNecessary assets    [----------------------------]      0/3  file 1: ";
	EXPECT_NE(Result.Out.find(Waiting + "0.0 s\x1b[K"), std::string::npos) << Result.Out;
	// Ending at "1." accepts any tenth from 1.0 to 1.9 s, so the check does not depend on exact
	// redraw times.
	EXPECT_NE(Result.Out.find(Waiting + "1."), std::string::npos) << "the time goes on while the file is in flight:\n"
																	<< Result.Out;
	EXPECT_NE(Result.Out.find("Necessary assets    [############################]      3/3\x1b[K\r\n"), std::string::npos)
		<< "the full bar stays, without the time:\n" << Result.Out;
}

TEST_F(FStagedLauncherTest, IntoAPipeASlowFileAddsNoLines)
{
	Server.Script(BucketPath("asset/Common/Fonts/Body.fnt"), corv::tools::PathScript::DelayedFile(std::chrono::seconds(1)));
	const FLauncherRun Result = Run();
	ASSERT_EQ(Result.ExitStatus, 0) << Result.Out;
	EXPECT_EQ(Result.Out.find("file 1:"), std::string::npos) << Result.Out;
	// The 28-cell bar rounds down: 1 of 3 fills 9 cells (9.33), 2 of 3 fills 18 (18.67).
	EXPECT_NE(Result.Out.find("\nNecessary assets    [#########-------------------]      1/3\n"
							  "Necessary assets    [##################----------]      2/3\n"
							  "Necessary assets    [############################]      3/3\n"),
		std::string::npos)
		<< Result.Out;
}
