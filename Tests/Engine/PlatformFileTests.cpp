#include "HAL/PlatformFileManager.h"
#include "TestProject.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(IPlatformFileTest, DeleteFileDeletesOnlyFiles)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("file.txt"), "x");
	FTestProject::WriteFile(Project.Path("relative.txt"), "x");
	FTestProject::WriteFile(Project.Path("folder/inside.txt"), "x");
	FTestProject::WriteFile(Project.Path("target.txt"), "x");
	std::filesystem::create_symlink(Project.Path("target.txt"), Project.Path("link.txt"));

	struct FCase
	{
		const char* Name;
		std::string Path;
		bool bDeleted;
		std::string GoneAfterwards;
	};
	const FCase Cases[] = {
		{"a file", Project.Path("file.txt"), true, Project.Path("file.txt")},
		{"relative to the executable's folder", "../../../corvessa/relative.txt", true, Project.Path("relative.txt")},
		{"a link, not its target", Project.Path("link.txt"), true, Project.Path("link.txt")},
		{"a folder", Project.Path("folder"), false, ""},
		{"a missing file", Project.Path("missing.txt"), false, ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(PlatformFile.DeleteFile(Case.Path.c_str()), Case.bDeleted) << Case.Name;
		if (!Case.GoneAfterwards.empty())
		{
			EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Case.GoneAfterwards))) << Case.Name;
		}
	}
	EXPECT_TRUE(FTestProject::Exists(Project.Path("folder/inside.txt")));
	EXPECT_TRUE(FTestProject::Exists(Project.Path("target.txt")));
}

TEST(IPlatformFileTest, DeleteDirectoryRecursivelyRemovesTheTreeButNotWhatLinksPointAt)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("tree/a.txt"), "x");
	FTestProject::WriteFile(Project.Path("tree/sub/deeper/b.txt"), "x");
	std::filesystem::create_directories(Project.Path("tree/empty"));
	FTestProject::WriteFile(Project.Path("outside/keep.txt"), "x");
	std::filesystem::create_directory_symlink(Project.Path("outside"), Project.Path("tree/sub/link"));

	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("tree/").c_str()));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("tree")));
	EXPECT_TRUE(FTestProject::Exists(Project.Path("outside/keep.txt"))) << "a link inside the tree is not followed";

	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("never-existed").c_str()));

	FTestProject::WriteFile(Project.Path("rel/x.txt"), "x");
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively("../../../corvessa/rel"));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("rel")));
}
