#include "Drovik_FunctionBPLibrary.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
using Library = UDrovik_FunctionBPLibrary;
using FEntry = std::pair<std::string, std::string>;

const char* const InstallRoot = "../../../corvessa/Saved/project/";

TArray<FDownload_p_InfoSon> Entries(const std::vector<FEntry>& Pairs)
{
	TArray<FDownload_p_InfoSon> List;
	for (const FEntry& Pair : Pairs)
	{
		FDownload_p_InfoSon& Info = List.Emplace_GetRef();
		Info.Down_Url = FString(Pair.first);
		Info.Down_save_path = FString(Pair.second);
	}
	return List;
}

std::vector<FEntry> Pairs(const TArray<FDownload_p_InfoSon>& List)
{
	std::vector<FEntry> Result;
	for (const FDownload_p_InfoSon& Info : List)
	{
		Result.emplace_back(Info.Down_Url.ToStdString(), Info.Down_save_path.ToStdString());
	}
	return Result;
}

std::vector<FEntry> Missing(const FString& InputPath, const std::vector<FEntry>& Input)
{
	const TArray<FDownload_p_InfoSon> InputList = Entries(Input);
	TArray<FDownload_p_InfoSon> Out = Entries({{"stale", "stale"}});
	Library::proofread_Project_Down_info(InputPath, InputList, Out);
	EXPECT_EQ(Pairs(InputList), Input) << "the input list is left as it was";
	return Pairs(Out);
}
}

TEST(PresenceCheckTest, KeepsTheEntriesWhoseFileIsNotFoundByName)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	FTestProject::WriteFile(Project.Path("Saved/project/bin/sub/Lib.DLL"), "x");
	FTestProject::WriteFile(Project.Path("Saved/project/data.pak"), "x");

	const std::vector<FEntry> Input = {
		{"u/app.exe", "bin/app.exe"},         // present
		{"u/lib.dll", "bin/lib.dll"},         // only in a sub-folder, other letter case: present
		{"u/gone.exe", "bin/gone.exe"},       // missing
		{"u/gone.exe", "bin/gone.exe"},       // the same again: both kept
		{"u/folder", "bin/"},                 // empty name matches nothing
		{"u/backslash", "bin\\"},             // also after a backslash
		{"u/data.pak", "data.pak"},           // present in the install root itself
		{"u/any.exe", "bin/*.exe"},           // the name is a wildcard
		{"u/else.pak", "other/data.pak"},     // its own folder is missing
	};
	const std::vector<FEntry> Expected = {
		{"u/gone.exe", "bin/gone.exe"},
		{"u/gone.exe", "bin/gone.exe"},
		{"u/folder", "bin/"},
		{"u/backslash", "bin\\"},
		{"u/else.pak", "other/data.pak"},
	};
	EXPECT_EQ(Missing(InstallRoot, Input), Expected);
	EXPECT_EQ(Missing(FString(Project.Path("Saved/project/")), Input), Expected) << "a full path names the same files";
}

TEST(PresenceCheckTest, MissingInstallFolderReturnsEveryEntryInOrder)
{
	FTestProject Project;
	const std::vector<FEntry> Input = {{"c", "z/c.bin"}, {"a", "a.bin"}, {"b", "y/b.bin"}};
	EXPECT_EQ(Missing(InstallRoot, Input), Input);
	EXPECT_TRUE(Missing(InstallRoot, {}).empty()) << "an empty input empties the output";
}

TEST(PresenceCheckTest, InstallPathWithoutClosingSlashRunsIntoTheSavePath)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	const std::vector<FEntry> Input = {{"u", "bin/app.exe"}};
	EXPECT_EQ(Missing("../../../corvessa/Saved/project", Input), Input) << "looked for under Saved/projectbin/";

	FTestProject::WriteFile(Project.Path("Saved/projectbin/app.exe"), "x");
	EXPECT_TRUE(Missing("../../../corvessa/Saved/project", Input).empty());
}

TEST(PresenceCheckTest, LeftoverOfAnInterruptedSaveIsNotPresent)
{
	FTestProject Project;
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Project.Path("Saved/project/bin/app.exe"))), "half");
	const std::vector<FEntry> Input = {{"u/app.exe", "bin/app.exe"}, {"u/any", "bin/*"}};
	EXPECT_EQ(Missing(InstallRoot, Input), Input);
}
