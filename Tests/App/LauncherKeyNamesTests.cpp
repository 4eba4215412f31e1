// The staged launcher against a bucket whose keys hold spaces, non-ASCII letters, "+" and a literal
// "%20", named by a UTF-8 list and by a UTF-16 list.
#include "StagedLauncherTest.h"

#include <algorithm>

namespace
{
// A BMP-only UTF-8 text as UTF-16LE with its byte-order mark, as Windows tools write lists.
std::string Utf16Le(const std::string& Utf8)
{
	std::string Bytes = "\xFF\xFE";
	for (size_t At = 0; At < Utf8.size();)
	{
		const unsigned char Lead = static_cast<unsigned char>(Utf8[At]);
		const size_t Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : 3;
		unsigned Unit = Length == 1 ? Lead : Length == 2 ? Lead & 0x1F : Lead & 0x0F;
		for (size_t Next = 1; Next < Length; ++Next)
		{
			Unit = (Unit << 6) | (static_cast<unsigned char>(Utf8[At + Next]) & 0x3F);
		}
		Bytes += static_cast<char>(Unit & 0xFF);
		Bytes += static_cast<char>(Unit >> 8);
		At += Length;
	}
	return Bytes;
}

struct FKeyCase
{
	std::string SelfName;
	std::string DownPath;
	std::string BucketKey; // below asset/: the object the URL names once decoded
};

std::string ListOf(const std::vector<FKeyCase>& Cases, int Company)
{
	std::string Json = R"({"version_number":"9","List":[)";
	for (const FKeyCase& Case : Cases)
	{
		Json += (&Case == &Cases.front() ? "" : ",") + std::string(R"({"SelfName":")") + Case.SelfName +
			R"(","DownPath":")" + Case.DownPath + R"(","Company_ID":)" + std::to_string(Company) +
			R"(,"Asset_version":"1"})";
	}
	return Json + "]}";
}
}

TEST_F(FStagedLauncherTest, KeysWithSpacesAndNonAsciiLettersAreInstalled)
{
	const std::vector<FKeyCase> Necessary = {
		{"Harbour Night.umap", "My Folder/Maps", "My Folder/Maps/Harbour Night.umap"},
		{"Stra\xc3\x9f" "e.pak", "\xc3\x9c" "ber", "\xc3\x9c" "ber/Stra\xc3\x9f" "e.pak"},
		{"a+b.bin", "Common", "Common/a+b.bin"},
		{"Night%20Sky.pak", "Common", "Common/Night Sky.pak"},
	};
	const std::vector<FKeyCase> Company = {
		{"Kai Nacht.map", "Companies/101/H\xc3\xa4" "fen", "Companies/101/H\xc3\xa4" "fen/Kai Nacht.map"},
	};
	FTestProject::WriteFile(BucketFile(BucketPath("json/DownLoadInfos.json")), ListOf(Necessary, -1));
	FTestProject::WriteFile(BucketFile(BucketPath("json/101/DownLoadCompanyInfos.json")), Utf16Le(ListOf(Company, 101)));
	std::vector<FKeyCase> All = Necessary;
	All.insert(All.end(), Company.begin(), Company.end());
	for (const FKeyCase& Case : All)
	{
		FTestProject::WriteFile(BucketFile(BucketPath("asset/" + Case.BucketKey)), "bytes of " + Case.BucketKey);
	}

	const FLauncherRun Result = Run();
	EXPECT_EQ(Result.ExitStatus, 0) << Result.Out << Result.Err;
	const std::vector<std::string> Requested = Server.RequestedPaths();
	const std::string Log = LogText();
	for (const FKeyCase& Case : All)
	{
		const std::string Local = "Saved/project/Wexmoor/Brannoch/" + Case.DownPath + "/" + Case.SelfName;
		EXPECT_EQ(FTestProject::ReadFile(ProjectFile(Local)), "bytes of " + Case.BucketKey) << Local;
		EXPECT_EQ(std::count(Requested.begin(), Requested.end(), BucketPath("asset/" + Case.BucketKey)), 1)
			<< Case.BucketKey;
		// The log names the URL as the chain built it, not as it went on the wire.
		EXPECT_NE(Log.find(Server.Url(BucketPath("asset/" + Case.DownPath + "/" + Case.SelfName)) + "\n"),
			std::string::npos)
			<< Case.SelfName;
	}
}
