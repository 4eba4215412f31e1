// The staged launcher started where its project folder or configuration is not: it says what it looked
// for and ends, and still answers -help.
#include "StagedLauncherTest.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// Part of the message in both tests, so the wording and the order of the two names must match the
// launcher's output exactly.
const char* const Expected = "Config/DefaultEngine.ini and Config/DefaultGame.ini";
}

TEST_F(FStagedLauncherTest, RenamedCopySaysWhereItLookedAndEndsButAnswersHelp)
{
	// Taken before the rename, while the program still sits in its staged tree, as the reference
	// for the copy's help.
	const FLauncherRun Help = RunProcess(Project.BaseDir() + "corvessa", {"-help"});
	ASSERT_EQ(Help.ExitStatus, 0) << Help.Err;
	// Without this, a Saved folder from before the rename would move along and spoil the check
	// that the copy holds only Binaries and Config.
	fs::remove_all(ProjectFile("Saved"));
	const std::string Copy = Project.Root() + "Launcher Copy/";
	fs::rename(Project.ProjectDir(), Copy);
	const std::string Program = Copy + "Binaries/Linux/corvessa";
	// ProjectDir() still gives the old path, which is what the launcher should name: three folders
	// up from "Launcher Copy/Binaries/Linux/" is the root, and "corvessa/" below it no longer
	// exists.
	const std::string Message = "corvessa: no project folder at " + Project.ProjectDir() +
		" (../../../corvessa/ from the program's folder " + Copy + "Binaries/Linux/); expected a folder there that holds " +
		Expected + "\n";

	for (const std::vector<std::string>& Options : {std::vector<std::string>{}, {"-status"}, {EndpointOption(Server.Port())}})
	{
		const FLauncherRun Result = RunProcess(Program, Options);
		EXPECT_EQ(Result.ExitStatus, 78) << Result.Out << Result.Err;
		EXPECT_EQ(Result.Err, Message);
		EXPECT_EQ(Result.Out, "");
	}
	const FLauncherRun CopyHelp = RunProcess(Program, {"-help"});
	EXPECT_EQ(CopyHelp.ExitStatus, 0) << CopyHelp.Err;
	EXPECT_EQ(CopyHelp.Out, Help.Out) << "the same usage as in the staged tree";
	EXPECT_EQ(CopyHelp.Err, "");

	EXPECT_EQ(FTestProject::Names(Project.Root()), (std::vector<std::string>{"Launcher Copy", "bucket"})) << "no folder made";
	EXPECT_EQ(FTestProject::Names(Copy), (std::vector<std::string>{"Binaries", "Config"})) << "no Saved/ made";
	EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(FStagedLauncherTest, ProjectWithoutItsConfigurationSaysWhatIsMissing)
{
	// The first file is not put back, so the second pass runs with both missing. The message must
	// then name DefaultEngine.ini, which means the launcher looks for that one first.
	for (const char* Missing : {"Config/DefaultGame.ini", "Config/DefaultEngine.ini"})
	{
		fs::remove(ProjectFile(Missing));
		const FLauncherRun Result = Run({"-status"});
		EXPECT_EQ(Result.ExitStatus, 78) << Result.Out << Result.Err;
		EXPECT_EQ(Result.Err, "corvessa: the project folder " + Project.ProjectDir() + " has no " + Missing +
				"; expected " + Expected + " there\n");
		EXPECT_FALSE(FTestProject::Exists(ProjectFile("Saved"))) << "nothing is written";
	}
}
