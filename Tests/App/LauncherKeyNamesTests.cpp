// The staged launcher against a bucket that reads keys as object stores do, whose keys hold bytes that a URL
// gives other meanings ("+", "%", "?", "#", "&", "="), spaces and non-ASCII letters, named by a UTF-8 list and
// by a UTF-16 list.
#include "StagedLauncherTest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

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

// Names that a URL would read otherwise if they were sent as written.
const std::vector<std::string> AwkwardNames = {
	"a+b.dat",
	"100% done.txt",
	"%41.txt",
	"a%20b.dat",
	"q?x.dat",
	"h#1.dat",
	"k&v=1.dat",
	"Harbour Night.umap",
	"Stra\xc3\x9f" "e \xe6\xb8\xaf.pak",
};

// Bytes that differ for every key, and that a text conversion would change.
std::string BytesOf(const std::string& Key)
{
	return "bytes of " + Key + std::string("\0\r\n\xff", 4);
}

struct FAssetCase
{
	std::string SelfName;
	std::string DownPath;
};

std::string AssetListOf(const std::vector<FAssetCase>& Cases, int Company)
{
	nlohmann::json List = nlohmann::json::array();
	for (const FAssetCase& Case : Cases)
	{
		List.push_back({{"SelfName", Case.SelfName}, {"DownPath", Case.DownPath}, {"Company_ID", Company},
			{"Asset_version", "1"}});
	}
	return nlohmann::json({{"version_number", "9"}, {"List", List}}).dump();
}

std::vector<std::string> LinesOf(const std::string& Text)
{
	std::vector<std::string> Lines;
	std::istringstream Stream(Text);
	for (std::string Line; std::getline(Stream, Line);)
	{
		Lines.push_back(Line);
	}
	return Lines;
}
}

TEST_F(FStagedLauncherTest, KeysAreFetchedAsTheListsNameThem)
{
	// Program files beside the sample's, then necessary and company assets, folders named awkwardly too.
	const std::string PackagePath = BucketFile(BucketPath("json/package_down.json"));
	nlohmann::json Package = nlohmann::json::parse(FTestProject::ReadFile(PackagePath));
	std::vector<FAssetCase> Necessary;
	for (const std::string& Name : AwkwardNames)
	{
		Package["List"].push_back({{"Down_Url", "Wexmoor/Keys/" + Name}, {"Down_save_path", "Wexmoor/Keys/" + Name}});
		Necessary.push_back({Name, "Keys"});
	}
	Necessary.push_back({"Night.map", "My Folder/H\xc3\xa4" "fen+1/50%"});
	const std::vector<FAssetCase> Company = {{"a+b c%2B.map", "Companies/101/K\xc3\xa4" "i?#"}};
	FTestProject::WriteFile(PackagePath, Package.dump());
	FTestProject::WriteFile(BucketFile(BucketPath("json/DownLoadInfos.json")), AssetListOf(Necessary, -1));
	FTestProject::WriteFile(
		BucketFile(BucketPath("json/101/DownLoadCompanyInfos.json")), Utf16Le(AssetListOf(Company, 101)));

	// Each file: its local path, the bucket path below the base URL, and the line that names its request.
	struct FExpected
	{
		std::string Local;
		std::string BelowBase;
		std::string SentLinePrefix;
	};
	std::vector<FExpected> Files;
	for (const std::string& Name : AwkwardNames)
	{
		Files.push_back({"Saved/project/Wexmoor/Keys/" + Name, "program/Wexmoor/Keys/" + Name, "----->>program_"});
	}
	for (const FAssetCase& Case : Necessary)
	{
		Files.push_back({"Saved/project/Wexmoor/Brannoch/" + Case.DownPath + "/" + Case.SelfName,
			"asset/" + Case.DownPath + "/" + Case.SelfName, "----->>Down_Necessary_Asset_"});
	}
	for (const FAssetCase& Case : Company)
	{
		Files.push_back({"Saved/project/Wexmoor/Brannoch/" + Case.DownPath + "/" + Case.SelfName,
			"asset/" + Case.DownPath + "/" + Case.SelfName, "----->>Down_Asset_101_"});
	}
	for (const FExpected& File : Files)
	{
		FTestProject::WriteFile(BucketFile(BucketPath(File.BelowBase)), BytesOf(File.BelowBase));
	}

	const FLauncherRun Result = Run();
	EXPECT_EQ(Result.ExitStatus, 0) << Result.Out << Result.Err;
	const std::vector<std::string> Requested = Server.RequestedPaths();
	const std::vector<std::string> Lines = LinesOf(LogText());
	for (const FExpected& File : Files)
	{
		EXPECT_TRUE(FTestProject::ReadFile(ProjectFile(File.Local)) == BytesOf(File.BelowBase)) << File.Local;
		EXPECT_EQ(std::count(Requested.begin(), Requested.end(), BucketPath(File.BelowBase)), 1) << File.BelowBase;
		// The log names the URL as the chain built it, not as it went on the wire.
		const std::string SentLine = "LogTemp: ABackStage_Down_Asset::DownLoadResources Corv:" + File.SentLinePrefix +
			Server.Url(BucketPath(File.BelowBase));
		EXPECT_EQ(std::count(Lines.begin(), Lines.end(), SentLine), 1) << SentLine;
	}
	EXPECT_EQ(std::count_if(Requested.begin(), Requested.end(),
				  [](const std::string& Path) { return Path.find("/Keys/") != std::string::npos; }),
		2 * static_cast<long>(AwkwardNames.size()))
		<< "no other object below the awkward folder was asked for";
}
