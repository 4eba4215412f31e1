// Temporary files of cut-off saves stand in the temporary folder, never in the user database or its copy
// folder: the copy-out and the move back carry every file of the user's, one named like a temporary too.
#include "HAL/TemporaryFileName.h"
#include "LogCapture.h"
#include "TestProject.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace
{
// Collects the paths below Folder, relative to it. The walk is recursive and lists folders too, so
// an exact comparison also rules out unexpected subfolders. Folder must exist, or the iterator
// throws.
std::set<std::string> NamesBelow(const std::string& Folder)
{
	std::set<std::string> Names;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
	{
		Names.insert(Entry.path().lexically_relative(Folder).string());
	}
	return Names;
}
}

TEST(LeftoverTemporaryFileTest, UserDatabaseCopyAndMoveCarryEveryUserFileAndNoLeftover)
{
	FTestProject Project;
	FLogCapture Log;
	ProcessNewlyLoadedUObjects();
	const std::unique_ptr<Ucorv_GameInstance> GameInstance(NewObject<Ucorv_GameInstance>());
	const std::string Database = Project.Path("Saved/project/Wexmoor/Brannoch/Saved/Config/DataBase/");
	const std::string CopyFolder = Project.Path("Saved/DataBase/");

	// Shaped like a temporary file but written by the user, so a filter on file names would
	// wrongly drop it.
	const std::string LookAlike = ".corv-0123456789abcdef.tmp";
	FTestProject::WriteFile(Database + "a.db", "A");
	FTestProject::WriteFile(Database + LookAlike, "the user's own");
	// Places a leftover where a cut-off write of a.db would have left one.
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Database + "a.db")), "cut-off move of a.db");
	GameInstance->G_Copy_User_info();
	EXPECT_EQ(NamesBelow(CopyFolder), (std::set<std::string>{LookAlike, "a.db"}));
	// Two files, two lines: a.db and the look-alike. The leftover is not even tried.
	EXPECT_EQ(Log.MessagesContaining("G_Copy_User_info").size(), 2u);

	FTestProject::WriteFile(*FTemporaryFileName::For(FString(CopyFolder + "b.db")), "cut-off copy of b.db");
	// Removes the live database, so whatever is found there afterwards came from the copy folder.
	std::filesystem::remove_all(Project.Path("Saved/project"));
	GameInstance->G_Move_User_info();
	EXPECT_EQ(NamesBelow(Database), (std::set<std::string>{LookAlike, "a.db"}));
	EXPECT_EQ(FTestProject::ReadFile(Database + "a.db"), "A");
	EXPECT_EQ(FTestProject::ReadFile(Database + LookAlike), "the user's own");
	// Again two lines, so the leftover of b.db was not moved back either.
	EXPECT_EQ(Log.MessagesContaining("G_Move_User_info"),
		std::vector<std::string>(2, "Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>true"));
}
