/*
 * Exercises whole-file loading and saving against real files in a fresh project folder for each
 * test. The loading tests write raw bytes and compare the decoded text, or check that a failed
 * load empties its output. The saving tests read the target back and then list both its folder and
 * the folder of temporary files, so that a leftover in either place is noticed.
 */
#include "HAL/TemporaryFileName.h"
#include "Misc/FileHelper.h"
#include "TestProject.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
std::vector<std::string> NamesIn(const std::string& Folder)
{
	std::vector<std::string> Names;
	for (const auto& Entry : std::filesystem::directory_iterator(Folder))
	{
		Names.push_back(Entry.path().filename().string());
	}
	// A directory_iterator gives names in no fixed order, so they are sorted to compare equal to a
	// literal list.
	std::sort(Names.begin(), Names.end());
	return Names;
}

std::string LoadText(const std::string& Path)
{
	FString Text;
	FFileHelper::LoadFileToString(Text, Path.c_str());
	return Text.ToStdString();
}
}

TEST(FFileHelperTest, LoadFileToStringDecodesByEncodingMark)
{
	FTestProject Project;
	const std::string Path = Project.Path("f.json");
	struct FCase
	{
		const char* Name;
		std::string Bytes;
		std::string Text;
	};
	// The UTF-16 rows pass their length because the bytes contain nulls, at which a plain literal
	// would be cut. In the big endian row the pair D83D DE00 is one character, U+1F600, which
	// becomes the four UTF-8 bytes F0 9F 98 80.
	const FCase Cases[] = {
		{"plain utf-8", "{\"a\":1}", "{\"a\":1}"},
		{"utf-8 mark skipped", "\xEF\xBB\xBF{}", "{}"},
		{"utf-16 little endian", std::string("\xFF\xFE{\0\xE4\0}\0", 8), "{\xC3\xA4}"},
		{"utf-16 big endian", std::string("\xFE\xFF\0{\xD8\x3D\xDE\x00\0}", 10), "{\xF0\x9F\x98\x80}"},
		{"odd length with utf-16 mark stays utf-8", std::string("\xFF\xFE{", 3), std::string("\xFF\xFE{", 3)},
		{"empty", "", ""},
	};
	for (const FCase& Case : Cases)
	{
		FTestProject::WriteFile(Path, Case.Bytes);
		EXPECT_EQ(LoadText(Path), Case.Text) << Case.Name;
	}
}

TEST(FFileHelperTest, MissingFileLoadsEmpty)
{
	FTestProject Project;
	// The text starts filled, so the checks show that a failed load clears it.
	FString Text("stale");
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, Project.Path("missing").c_str()));
	EXPECT_TRUE(Text.IsEmpty());
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, Project.ProjectDir().c_str())); // a folder
}

TEST(FFileHelperTest, SaveCreatesFoldersAndLeavesNoTemporaryFile)
{
	FTestProject Project;
	const TArray<uint8> Bytes = {'h', 'i'};
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, "../../../corvessa/Saved/a/b/c.bin"));
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("Saved/a/b/c.bin")), "hi");
	EXPECT_EQ(NamesIn(Project.Path("Saved/a/b")), std::vector<std::string>{"c.bin"});
	EXPECT_EQ(NamesIn(FTemporaryFileName::Directory().ToStdString()), std::vector<std::string>{});
}

TEST(FFileHelperTest, SaveRefusesReadOnlyTargetAndKeepsIt)
{
	FTestProject Project;
	const std::string Path = Project.Path("ro.txt");
	FTestProject::WriteFile(Path, "old");
	::chmod(Path.c_str(), 0444);
	// Replacing a file by rename needs write access to the folder alone, so the target's own mode
	// has to be checked for this to be refused.
	EXPECT_FALSE(FFileHelper::SaveStringToFile("new", Path.c_str()));
	EXPECT_EQ(FTestProject::ReadFile(Path), "old");
	EXPECT_FALSE(FFileHelper::SaveStringToFile("new", Project.ProjectDir().c_str()));
}

// The temporary file's name is short whatever the target's, so a target of the longest name a folder allows
// (255 bytes) can be saved, and the one that an interrupted save left is replaced by the next save of that
// target.
TEST(FFileHelperTest, LongestNamesSaveAndTheNextSaveRemovesWhatAnInterruptedOneLeft)
{
	FTestProject Project;
	const std::string Folder = Project.Path("Saved/long/");
	// 251 letters and ".pak" make 255 bytes, which leaves no room for a suffix on the name.
	const std::string Longest = std::string(251, 'n') + ".pak";
	ASSERT_TRUE(FFileHelper::SaveStringToFile("first", (Folder + Longest).c_str()));
	EXPECT_EQ(FTestProject::ReadFile(Folder + Longest), "first");

	const std::string Target = Folder + "list.json";
	const std::string Leftover = FTemporaryFileName::For(FString(Target)).ToStdString();
	FTestProject::WriteFile(Leftover, "half of a cut-off save");
	ASSERT_TRUE(FFileHelper::SaveStringToFile("second", Target.c_str()));
	EXPECT_EQ(FTestProject::ReadFile(Target), "second");
	EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{"list.json", Longest}));
	EXPECT_EQ(NamesIn(FTemporaryFileName::Directory().ToStdString()), std::vector<std::string>{});
}
