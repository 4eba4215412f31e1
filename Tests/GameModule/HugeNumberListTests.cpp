// A list that holds a number beyond the range of a double is read all the same: its files are fetched.
#include "AssetChainTest.h"

class FHugeNumberListTest : public FAssetChainTest
{
};

TEST_F(FHugeNumberListTest, NecessaryListWithAHugeNumberIsFetchedWhole)
{
	ServerFile("json/DownLoadInfos.json",
		R"({"version_number":"1","TotalBytes":1e400,"List":[)"
		R"({"SelfName":"a.png","DownPath":"tex","Company_ID":-1,"Asset_version":"1","Bytes":)" + std::string(400, '9') + "},"
		R"({"SelfName":"b.txt","DownPath":"cfg","Company_ID":1E+400,"Asset_version":"1"}]})");
	ServerFile("asset/tex/a.png", "A");
	ServerFile("asset/cfg/b.txt", "B");
	StartGameInstance();
	GI->G_Down_Load_necessary_Asset();
	RunChain();

	EXPECT_EQ(FTestProject::ReadFile(Companion("tex/a.png")), "A");
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/b.txt")), "B");
	EXPECT_EQ(ProgramEvents, (std::vector<std::vector<int32>>{{2, 1}, {2, 2}}));
}
