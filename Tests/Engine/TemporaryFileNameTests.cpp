#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
std::vector<std::string> FilesBelow(const std::string& Folder)
{
	std::vector<std::string> Files;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		if (!Entry.is_directory() || Entry.is_symlink())
		{
			Files.push_back(Entry.path().lexically_relative(Folder).string());
		}
	}
	std::sort(Files.begin(), Files.end());
	return Files;
}
}

// The clean-up at the start of a run: every leftover below the folder goes, at any depth; data stays, and a
// link to a folder outside is not followed.
TEST(FTemporaryFileNameTest, DeleteLeftoversBelowRemovesNestedLeftoversAndStaysInside)
{
	FTestProject Project;
	const std::string Root = Project.Path("Saved/");
	const std::string Outside = Project.Path("outside/");
	auto Leftover = [](const std::string& Target) {
		const std::string Path = FTemporaryFileName::For(FString(Target)).ToStdString();
		FTestProject::WriteFile(Path, "cut off");
		return std::filesystem::path(Path).filename().string();
	};
	FTestProject::WriteFile(Root + "Config/Down/package_down.json", "{}");
	FTestProject::WriteFile(Root + "project/a/b/c/data.pak", "data");
	FTestProject::WriteFile(Root + "project/.corv-0123456789ABCDEF.tmp", "not of this form");
	Leftover(Root + "Config/Down/package_down.json");
	Leftover(Root + "project/a/b/c/data.pak");
	Leftover(Root + "top.json");
	const std::string OutsideLeftover = Leftover(Outside + "theirs.bin");
	std::filesystem::create_directory_symlink(Outside, Root + "project/a/linked");

	FTemporaryFileName::DeleteLeftoversBelow(FString(Root));

	EXPECT_EQ(FilesBelow(Root), (std::vector<std::string>{"Config/Down/package_down.json",
		"project/.corv-0123456789ABCDEF.tmp", "project/a/b/c/data.pak", "project/a/linked"}));
	EXPECT_EQ(FilesBelow(Outside), std::vector<std::string>{OutsideLeftover});
}
