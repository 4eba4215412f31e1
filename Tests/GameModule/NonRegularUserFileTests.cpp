// A FIFO in the companion's user database: the reinstall's copy-out of that file fails at once and the
// update runs to its end.
#include "ChainFixture.h"
#include "TestFifo.h"

#include <algorithm>

class FNonRegularUserFileTest : public FChainTest
{
};

TEST_F(FNonRegularUserFileTest, FifoInTheUserDatabaseIsPassedByAndTheReplacementGoesThrough)
{
	const std::string Database = LocalFile("Saved/project/Wexmoor/Brannoch/Saved/Config/DataBase/");
	// A stored 1.0 against an offered 2.0 leads to the replacement road, the one that copies the
	// user database out.
	FTestProject::WriteFile(
		LocalFile("Saved/Config/Down/package_down.json"), PackageList("1.0", {{"app.exe", "Wexmoor/app.exe"}}));
	FTestProject::WriteFile(LocalFile("Saved/project/Wexmoor/app.exe"), "old app");
	FTestProject::WriteFile(Database + "a.db", "A");
	const FTestFifo Fifo(Database + "journal.db");
	ServerFile("json/package_down.json", PackageList("2.0", {{"app.exe", "Wexmoor/app.exe"}}));
	ServerFile("program/app.exe", "new app");

	StartGameInstance();
	GI->G_Down_Load_program();
	RunChain();

	EXPECT_FALSE(Fifo.WasWaitedOn()) << "the copy-out waited on the FIFO";
	std::vector<std::string> Copies = Log.MessagesContaining("Ucorv_GameInstance::G_Copy_User_info Corv:");
	// The order in which a folder is walked is not specified, so the lines are sorted before they
	// are compared.
	std::sort(Copies.begin(), Copies.end());
	// One line for a.db and one for the FIFO, which is named as not being a file rather than as a
	// failed copy.
	EXPECT_EQ(Copies, (std::vector<std::string>{"Ucorv_GameInstance::G_Copy_User_info Corv:----->>>Copy----->>>true",
						  "Ucorv_GameInstance::G_Copy_User_info Corv:----->>>NotAFile----->>>" + Database + "journal.db"}));
	// The replacement cleared the install root, so a.db stands here because it was copied out and
	// moved back despite its unusual neighbour.
	EXPECT_EQ(FTestProject::ReadFile(Database + "a.db"), "A");
	EXPECT_EQ(FTestProject::ReadFile(LocalFile("Saved/project/Wexmoor/app.exe")), "new app");
	EXPECT_TRUE(GI->Down_Load_program_isok && GI->Down_Load_necessary_Asset_isok && GI->Down_Load_Asset_isok);
	EXPECT_FALSE(GI->Down_install_error) << "a FIFO holds no data, so the replacement has lost nothing";
}
