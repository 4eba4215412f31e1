// Temporary files that cut-off saves left in the user database or in its copy folder are not user data:
// the copy-out and the move back carry only the user's files.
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

TEST(LeftoverTemporaryFileTest, UserDatabaseCopyAndMoveCarryNoLeftovers)
{
	FTestProject Project;
	FLogCapture Log;
	ProcessNewlyLoadedUObjects();
	const std::unique_ptr<Ucorv_GameInstance> GameInstance(NewObject<Ucorv_GameInstance>());
	const std::string Database = Project.Path("Saved/project/Wexmoor/Brannoch/Saved/Config/DataBase/");
	const std::string CopyFolder = Project.Path("Saved/DataBase/");

	FTestProject::WriteFile(Database + "a.db", "A");
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Database + "a.db")), "cut-off move of a.db");
	GameInstance->G_Copy_User_info();
	EXPECT_EQ(NamesBelow(CopyFolder), std::set<std::string>{"a.db"});
	EXPECT_EQ(Log.MessagesContaining("G_Copy_User_info").size(), 1u);

	FTestProject::WriteFile(*FTemporaryFileName::For(FString(CopyFolder + "b.db")), "cut-off copy of b.db");
	std::filesystem::remove_all(Project.Path("Saved/project"));
	GameInstance->G_Move_User_info();
	EXPECT_EQ(NamesBelow(Database), std::set<std::string>{"a.db"});
	EXPECT_EQ(FTestProject::ReadFile(Database + "a.db"), "A");
	EXPECT_EQ(Log.MessagesContaining("G_Move_User_info"),
		std::vector<std::string>{"Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>true"});
}
