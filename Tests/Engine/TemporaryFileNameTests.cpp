#include "HAL/AtomicFileWriter.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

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

// A folder of its own on another mount than the test project, or empty when the machine has none.
std::string FolderOnAnotherMount()
{
	struct stat Shared;
	struct stat Project;
	if (::stat("/dev/shm", &Shared) != 0 || ::stat(std::filesystem::temp_directory_path().c_str(), &Project) != 0 ||
		Shared.st_dev == Project.st_dev)
	{
		return "";
	}
	std::string Template = "/dev/shm/corv-test-XXXXXX";
	return ::mkdtemp(Template.data()) ? Template + "/" : "";
}
}

// Every target has a temporary of its own in the launcher's folder below Saved/, also targets that share a
// bare name, and one target always the same one.
TEST(FTemporaryFileNameTest, TemporariesLiveInTheLaunchersFolderOnePerFullPath)
{
	FTestProject Project;
	const std::string Folder = Project.Path("Saved/corvessa.tmp/");
	EXPECT_EQ(FTemporaryFileName::Directory().ToStdString(), Folder);
	std::set<std::string> Names;
	for (const std::string& Target : {Project.Path("Saved/Config/Down/list.json"), Project.Path("Saved/project/list.json"),
			 Project.Path("list.json"), Project.Path("Saved/project/a\\list.json"), std::string("/elsewhere/list.json")})
	{
		const std::string Temporary = FTemporaryFileName::For(FString(Target)).ToStdString();
		EXPECT_EQ(Temporary.substr(0, Folder.size()), Folder) << Target;
		const std::string Name = Temporary.substr(Folder.size());
		EXPECT_EQ(Name.size(), 20u) << Name;
		EXPECT_EQ(Name.find_first_not_of("0123456789abcdef"), 16u) << Name;
		EXPECT_EQ(Name.substr(16), ".tmp") << Name;
		EXPECT_TRUE(Names.insert(Name).second) << Target << " shares its temporary with another target";
		EXPECT_EQ(FTemporaryFileName::For(FString(Target)).ToStdString(), Temporary) << Target;
	}
}

// The clean-up at the start of a run empties the temporary folder, whatever it holds, and touches nothing
// else: not a user's file named like a temporary, not what a link in the folder points at.
TEST(FTemporaryFileNameTest, DeleteLeftoversEmptiesTheTemporaryFolderAndNothingElse)
{
	FTestProject Project;
	const std::string Saved = Project.Path("Saved/");
	const std::string Outside = Project.Path("outside/");
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Saved + "project/a/b/c/data.pak")), "cut off");
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Saved + "top.json")), "cut off");
	FTestProject::WriteFile(Saved + "corvessa.tmp/sub/stale.tmp", "cut off");
	FTestProject::WriteFile(Outside + "theirs.bin", "theirs");
	std::filesystem::create_directory_symlink(Outside, Saved + "corvessa.tmp/linked");
	FTestProject::WriteFile(Saved + "Config/Down/package_down.json", "{}");
	FTestProject::WriteFile(Saved + "project/.corv-0123456789abcdef.tmp", "a user's file");
	FTestProject::WriteFile(Saved + "project/0123456789abcdef.tmp", "a user's file");

	EXPECT_TRUE(FTemporaryFileName::DeleteLeftovers());

	EXPECT_EQ(FilesBelow(Saved), (std::vector<std::string>{"Config/Down/package_down.json",
		"project/.corv-0123456789abcdef.tmp", "project/0123456789abcdef.tmp"}));
	EXPECT_EQ(FilesBelow(Outside), std::vector<std::string>{"theirs.bin"});
	EXPECT_TRUE(FTemporaryFileName::DeleteLeftovers()) << "nothing to clear is no failure";

	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Saved + "top.json")), "cut off");
	FTemporaryFileName::DeleteLeftoversBelow(FString(Project.Path("Saved/project/")));
	EXPECT_EQ(FTestProject::Names(Saved + "corvessa.tmp").size(), 1u) << "the folder lies not below Saved/project/";
	FTemporaryFileName::DeleteLeftoversBelow(FString("../../../corvessa/Saved/"));
	EXPECT_FALSE(FTestProject::Exists(Saved + "corvessa.tmp"));
}

// A target on another mount than Saved/ cannot be reached by a rename from the temporary folder: its
// temporary stands beside it, under a name no file there holds, and is gone after the commit.
TEST(FTemporaryFileNameTest, TargetOnAnotherMountGetsAFreshNameBesideIt)
{
	FTestProject Project;
	const std::string Folder = FolderOnAnotherMount();
	if (Folder.empty())
	{
		GTEST_SKIP() << "no second mount here";
	}
	const std::string Target = Folder + "f.bin";
	const std::string Taken = FTemporaryFileName::BesideTarget(FString(Target), 0).ToStdString();
	FTestProject::WriteFile(Taken, "a user's file");
	{
		FAtomicFileWriter Writer{FString(Target)};
		EXPECT_FALSE(Writer.IsError());
		EXPECT_EQ(FilesBelow(Folder), (std::vector<std::string>{
			std::filesystem::path(*FTemporaryFileName::BesideTarget(FString(Target), 1)).filename().string(),
			std::filesystem::path(Taken).filename().string()}));
		Writer.Serialize(const_cast<char*>("body"), 4);
		EXPECT_TRUE(Writer.Commit());
	}
	EXPECT_EQ(FTestProject::ReadFile(Target), "body");
	EXPECT_EQ(FTestProject::ReadFile(Taken), "a user's file");
	EXPECT_EQ(FilesBelow(Folder), (std::vector<std::string>{std::filesystem::path(Taken).filename().string(), "f.bin"}));
	std::filesystem::remove_all(Folder);
}
