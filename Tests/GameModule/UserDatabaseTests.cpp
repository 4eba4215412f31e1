// The companion's user database carried out of the install root and back.
#include "LogCapture.h"
#include "TestProject.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

// Fixture members are constructed before SetUp runs, so the project and the log capture are in
// place before the game instance exists, and TearDown deletes the instance while both are still
// alive.
class UserDatabaseTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Pending class registrations are processed first because NewObject then creates an
		// instance of one of those classes.
		ProcessNewlyLoadedUObjects();
		GameInstance = NewObject<Ucorv_GameInstance>();
	}
	void TearDown() override { delete GameInstance; }

	std::string Database(const std::string& Below = "") const
	{
		// The folder path ends in a slash, so an empty Below gives the folder itself and
		// "logs/b.txt" gives a file one level down.
		return Project.Path("Saved/project/Wexmoor/Brannoch/Saved/Config/DataBase/") + Below;
	}
	std::string CopyFolder(const std::string& Below = "") const { return Project.Path("Saved/DataBase/") + Below; }

	// Files below Folder as sorted relative paths with their contents.
	static std::vector<std::pair<std::string, std::string>> Tree(const std::string& Folder)
	{
		std::vector<std::pair<std::string, std::string>> Files;
		if (!std::filesystem::exists(Folder))
		{
			// The iterator would throw on a missing folder. A missing folder and one without files
			// therefore look alike here, which is why tests that care also ask Exists.
			return Files;
		}
		for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
		{
			// Folders are left out, so an empty one does not show in the result, not even the one
			// a test puts in a file's way.
			if (Entry.is_regular_file())
			{
				Files.emplace_back(std::filesystem::relative(Entry.path(), Folder).string(),
					FTestProject::ReadFile(Entry.path().string()));
			}
		}
		// Directory iteration has no fixed order. Sorting compares bytes, so expected trees must
		// be written that way too: "A.DB" comes before "b.txt", and "c.txt" before "deep/x".
		std::sort(Files.begin(), Files.end());
		return Files;
	}
	using FTree = std::vector<std::pair<std::string, std::string>>;

	std::vector<std::string> Lines(const std::string& Function) const
	{
		// The function name with its class and the " Corv:" tag keeps lines logged by other
		// functions out of the count.
		return Log.MessagesContaining("Ucorv_GameInstance::" + Function + " Corv:");
	}

	FTestProject Project;
	FLogCapture Log;
	Ucorv_GameInstance* GameInstance = nullptr;
};

// Both names are unique, so logs/b.txt loses its folder and lands as b.txt. The two expected log
// lines are identical, one per file, so the order of the copies does not matter.
TEST_F(UserDatabaseTest, CopyKeepsFilesFlatAndLogsEachCopy)
{
	FTestProject::WriteFile(Database("a.db"), "A");
	FTestProject::WriteFile(Database("logs/b.txt"), "B");
	GameInstance->G_Copy_User_info();

	EXPECT_EQ(Tree(CopyFolder()), (FTree{{"a.db", "A"}, {"b.txt", "B"}}));
	EXPECT_EQ(Tree(Database()), (FTree{{"a.db", "A"}, {"logs/b.txt", "B"}})) << "the copy changes nothing at its source";
	const std::string Line = "Ucorv_GameInstance::G_Copy_User_info Corv:----->>>Copy----->>>true";
	EXPECT_EQ(Lines("G_Copy_User_info"), (std::vector<std::string>{Line, Line}));
}

TEST_F(UserDatabaseTest, MoveRestoresFlatFilesAndRemovesTheCopyFolder)
{
	FTestProject::WriteFile(Database("a.db"), "A");
	FTestProject::WriteFile(Database("logs/b.txt"), "B");
	GameInstance->G_Copy_User_info();
	// With the live database gone, what the move puts back can come only from the copy folder. The
	// copy did not record the logs folder, so b.txt returns to the top.
	std::filesystem::remove_all(Project.Path("Saved/project"));
	// The new package brings a database file of its own, which the saved one replaces.
	FTestProject::WriteFile(Database("a.db"), "from the package");
	Log.Clear();

	GameInstance->G_Move_User_info();
	EXPECT_EQ(Tree(Database()), (FTree{{"a.db", "A"}, {"b.txt", "B"}}));
	EXPECT_FALSE(FTestProject::Exists(CopyFolder()));
	const std::string Line = "Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>true";
	EXPECT_EQ(Lines("G_Move_User_info"), (std::vector<std::string>{Line, Line}));
}

TEST_F(UserDatabaseTest, NothingToCarryChangesNothing)
{
	GameInstance->G_Copy_User_info();
	GameInstance->G_Move_User_info();
	// The calls above ran without a database folder at all; from here on the folder exists but
	// holds no file.
	std::filesystem::create_directories(Database());
	GameInstance->G_Copy_User_info();
	EXPECT_FALSE(FTestProject::Exists(CopyFolder())) << "no copy folder without a file to copy";
	EXPECT_TRUE(Tree(Database()).empty());
	EXPECT_TRUE(Lines("G_Copy_User_info").empty());
	EXPECT_TRUE(Lines("G_Move_User_info").empty());
}

TEST_F(UserDatabaseTest, SameNameInTwoSubFoldersSurvivesTheRoundTrip)
{
	struct FCase
	{
		const char* Layout;
		// This hides the fixture's Database() only inside the struct; the loop below still calls
		// the fixture's function to build paths.
		FTree Database;
		FTree Copy;
		FTree Restored; // what was kept flat comes back flat
	};
	// In the first case A.DB, x/a.db and y/a.db share a name once ASCII case is ignored, so each
	// keeps its path, while b.txt goes flat. In the second, x/a.db and y/a.db keep theirs, which
	// makes x a folder in the copy. A flat "x" from deep/x would collide with it, so deep/x stays
	// whole. That makes deep a folder, so q/DEEP cannot become a flat "DEEP" either. Only z/c.txt
	// is free to go flat.
	const FCase Cases[] = {
		{"names that occur more than once keep their sub-path; unique ones are kept flat",
			{{"A.DB", "TOP"} /* the same name but for ASCII case */, {"logs/b.txt", "B"}, {"x/a.db", "X"}, {"y/a.db", "Y"}},
			{{"A.DB", "TOP"}, {"b.txt", "B"}, {"x/a.db", "X"}, {"y/a.db", "Y"}},
			{{"A.DB", "TOP"}, {"b.txt", "B"}, {"x/a.db", "X"}, {"y/a.db", "Y"}}},
		{"a unique name equal to a kept sub-path's first folder keeps its sub-path, and so on down the chain",
			{{"deep/x", "D"}, {"q/DEEP", "Q"}, {"x/a.db", "X"}, {"y/a.db", "Y"}, {"z/c.txt", "C"}},
			{{"c.txt", "C"}, {"deep/x", "D"}, {"q/DEEP", "Q"}, {"x/a.db", "X"}, {"y/a.db", "Y"}},
			{{"c.txt", "C"}, {"deep/x", "D"}, {"q/DEEP", "Q"}, {"x/a.db", "X"}, {"y/a.db", "Y"}}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Layout);
		// Each case starts without a database, a copy folder or log lines from the case before; a
		// leftover copy would be kept instead of replaced.
		std::filesystem::remove_all(Project.Path("Saved/project"));
		std::filesystem::remove_all(CopyFolder());
		Log.Clear();
		for (const auto& [Below, Bytes] : Case.Database)
		{
			FTestProject::WriteFile(Database(Below), Bytes);
		}
		GameInstance->G_Copy_User_info();
		EXPECT_EQ(Tree(CopyFolder()), Case.Copy);
		const std::string Copied = "Ucorv_GameInstance::G_Copy_User_info Corv:----->>>Copy----->>>true";
		EXPECT_EQ(Lines("G_Copy_User_info"), std::vector<std::string>(Case.Database.size(), Copied)) << "every copy succeeds";

		// Removing the source proves that the restored tree was built from the copy alone.
		std::filesystem::remove_all(Project.Path("Saved/project"));
		GameInstance->G_Move_User_info();
		EXPECT_EQ(Tree(Database()), Case.Restored);
		EXPECT_FALSE(FTestProject::Exists(CopyFolder()));
	}
}

TEST_F(UserDatabaseTest, CopyNeverReplacesAFileAlreadySaved)
{
	// A copy folder left by a run that ended before its move holds the user's files.
	FTestProject::WriteFile(CopyFolder("a.db"), "saved by the earlier run");
	FTestProject::WriteFile(Database("a.db"), "from a half-installed package");
	FTestProject::WriteFile(Database("c.db"), "C");
	GameInstance->G_Copy_User_info();

	EXPECT_EQ(Tree(CopyFolder()), (FTree{{"a.db", "saved by the earlier run"}, {"c.db", "C"}}));
	// The list is compared unsorted: the line naming the kept a.db must come before the one for
	// the copied c.db.
	EXPECT_EQ(Lines("G_Copy_User_info"),
		(std::vector<std::string>{"Ucorv_GameInstance::G_Copy_User_info Corv:----->>>CopyKept----->>>" + CopyFolder("a.db"),
			"Ucorv_GameInstance::G_Copy_User_info Corv:----->>>Copy----->>>true"}));
}

// Four files meet one obstacle. kept.db is already saved, b.db cannot be written, and a.db and
// c.db must be gone from the copy folder afterwards, whether their turn came before or after the
// failure.
TEST_F(UserDatabaseTest, FailedCopyTakesBackTheCopiesItMade)
{
	FTestProject::WriteFile(CopyFolder("kept.db"), "saved by the earlier run");
	FTestProject::WriteFile(Database("kept.db"), "from a half-installed package");
	FTestProject::WriteFile(Database("a.db"), "A");
	FTestProject::WriteFile(Database("c.db"), "C");
	// A folder where b.db must go: that copy fails, so the install root stays and the database stays live.
	FTestProject::WriteFile(Database("b.db"), "B");
	std::filesystem::create_directories(CopyFolder("b.db"));
	GameInstance->G_Copy_User_info();

	EXPECT_EQ(Tree(CopyFolder()), (FTree{{"kept.db", "saved by the earlier run"}}))
		<< "only what an earlier run saved stays; the new copies duplicate live files";
	EXPECT_EQ(Tree(Database()), (FTree{{"a.db", "A"}, {"b.db", "B"}, {"c.db", "C"}, {"kept.db", "from a half-installed package"}}));

	// The companion writes to its database before the next run's move: nothing stale comes back over it.
	FTestProject::WriteFile(Database("a.db"), "newer A");
	// The obstacle is an empty folder, so a plain remove clears it and leaves kept.db as the only
	// thing to move.
	std::filesystem::remove(CopyFolder("b.db"));
	GameInstance->G_Move_User_info();
	// Had the copy of a.db been left behind, the move would have put "A" over "newer A". kept.db
	// does change, because a saved file replaces the live one.
	EXPECT_EQ(Tree(Database()),
		(FTree{{"a.db", "newer A"}, {"b.db", "B"}, {"c.db", "C"}, {"kept.db", "saved by the earlier run"}}));
	EXPECT_FALSE(FTestProject::Exists(CopyFolder()));
}

// The move is settled file by file, unlike the copy, which is undone as a whole: a file that is
// back leaves the copy folder, and one that failed stays there.
TEST_F(UserDatabaseTest, FailedMoveKeepsOnlyWhatIsNotBackInPlace)
{
	FTestProject::WriteFile(CopyFolder("a.db"), "A");
	FTestProject::WriteFile(CopyFolder("b.txt"), "B");
	// A folder where a.db must go: that copy fails.
	std::filesystem::create_directories(Database("a.db"));
	GameInstance->G_Move_User_info();

	EXPECT_EQ(Tree(Database()), (FTree{{"b.txt", "B"}}));
	EXPECT_EQ(Tree(CopyFolder()), (FTree{{"a.db", "A"}})) << "the only copy of a.db stays; b.txt is back and leaves";
	std::vector<std::string> Moves = Lines("G_Move_User_info");
	// Which of the two files is tried first is not fixed, so the lines are sorted before
	// comparing.
	std::sort(Moves.begin(), Moves.end());
	EXPECT_EQ(Moves, (std::vector<std::string>{"Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>false",
						 "Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>true",
						 "Ucorv_GameInstance::G_Move_User_info Corv:----->>>NotMoved----->>>" + CopyFolder("a.db")}));
	EXPECT_TRUE(GameInstance->Down_install_error) << "a move that left a file out is no success";

	// Once the way is clear, the next move restores it and removes the folder.
	std::filesystem::remove(Database("a.db"));
	// The copy folder now holds only a.db. b.txt was restored by the first move and must survive
	// the second untouched.
	GameInstance->G_Move_User_info();
	EXPECT_EQ(Tree(Database()), (FTree{{"a.db", "A"}, {"b.txt", "B"}}));
	EXPECT_FALSE(FTestProject::Exists(CopyFolder()));
}
