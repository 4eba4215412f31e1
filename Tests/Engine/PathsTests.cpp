/*
 * Checks how path strings are turned into full, cleaned paths and how a file name is cut from one.
 * Relative input is anchored at the base folder, so three steps up and then into the project
 * folder must land exactly on the test project's own directory.
 */
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "TestProject.h"

#include <gtest/gtest.h>

TEST(FPathsTest, ProjectDirIsRelativeToTheExecutable)
{
	EXPECT_EQ(FPaths::ProjectDir().ToStdString(), "../../../corvessa/");
}

TEST(FPathsTest, ConvertRelativePathToFull)
{
	FTestProject Project;
	const std::string Base = Project.BaseDir();
	struct FCase
	{
		std::string In;
		std::string Out;
	};
	// Empty input gives the base folder itself, and a trailing slash survives. In "./a/./b/../c"
	// the dots vanish and ".." cancels b, leaving a/c, while ".." at the root stays at "/".
	const FCase Cases[] = {
		{"", Base},
		{"../../../corvessa/", Project.ProjectDir()},
		{"../../../corvessa/Saved/project/", Project.Path("Saved/project/")},
		{"../../../corvessa/Saved/x.json", Project.Path("Saved/x.json")},
		{"a\\b\\c.txt", Base + "a/b/c.txt"},
		{"./a/./b/../c", Base + "a/c"},
		{"/abs/path/", "/abs/path/"},
		{"/abs//double/", "/abs/double/"},
		{"/../..", "/"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FPaths::ConvertRelativePathToFull(FString(Case.In)).ToStdString(), Case.Out) << "in: " << Case.In;
	}
}

TEST(FPathsTest, CleanFilename)
{
	EXPECT_EQ(FPaths::GetCleanFilename("a/b/c.db").ToStdString(), "c.db");
	EXPECT_EQ(FPaths::GetCleanFilename("a\\b\\c.db").ToStdString(), "c.db");
	// Nothing follows the last slash, so the name is empty rather than "b".
	EXPECT_EQ(FPaths::GetCleanFilename("a/b/").ToStdString(), "");
	EXPECT_EQ(FPaths::GetCleanFilename("c.db").ToStdString(), "c.db");
}
