/*
 * Gives each test a private copy of the staged launcher and of the sample bucket, serves the
 * bucket over loopback and runs the launcher against it as a separate process. SetUp fills both
 * trees before the server starts, and both ways of running pass the endpoint as the first
 * argument. ExpectedInstall derives the local files from the JSON lists in the bucket copy, so it
 * reflects changes a test makes to them.
 */
#include "StagedLauncherTest.h"

#include "LoopbackPort.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

nlohmann::json ReadJson(const std::string& Path)
{
	return nlohmann::json::parse(FTestProject::ReadFile(Path));
}

const std::string CompanionProject = "Saved/project/Wexmoor/Brannoch/";
}

void FStagedLauncherTest::SetUp()
{
	// Strips the file name and two folders: from P/a/b/program to P, where Config lies.
	const fs::path StagedProject = fs::path(CORV_STAGED_PROGRAM).parent_path().parent_path().parent_path();
	fs::copy_file(CORV_STAGED_PROGRAM, Executable());
	fs::copy(StagedProject / "Config", Project.Path("Config"), fs::copy_options::recursive);

	fs::copy(CORV_SAMPLE_BUCKET, BucketDir(), fs::copy_options::recursive);
	// Needs the bucket copy to exist already. copy_file throws when the target is present, so the
	// sample bucket must not contain this file itself.
	fs::copy_file(CORV_FAKE_COMPANION, BucketFile(BucketPath("program/Wexmoor/Brannoch-Win64-Shipping.exe")));
	ASSERT_TRUE(Server.Start());
}

void FStagedLauncherTest::TearDown()
{
	Server.Stop();
}

std::string FStagedLauncherTest::EndpointOption(int Port)
{
	return "-ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=http://127.0.0.1:" + std::to_string(Port) + "/";
}

FLauncherRun FStagedLauncherTest::Run(const std::vector<std::string>& Options, int Port) const
{
	std::vector<std::string> Arguments{EndpointOption(Port)};
	Arguments.insert(Arguments.end(), Options.begin(), Options.end());
	return RunProcess(Executable(), Arguments);
}

FLauncherRun FStagedLauncherTest::RunOnTerminal(const std::vector<std::string>& Options) const
{
	std::vector<std::string> Arguments{EndpointOption(Server.Port())};
	Arguments.insert(Arguments.end(), Options.begin(), Options.end());
	return RunProcessOnTerminal(Executable(), Arguments);
}

std::map<std::string, std::string> FStagedLauncherTest::ExpectedInstall() const
{
	std::map<std::string, std::string> Files;
	const nlohmann::json Package = ReadJson(BucketFile(BucketPath("json/package_down.json")));
	for (const auto& Entry : Package["List"])
	{
		Files["Saved/project/" + Entry["Down_save_path"].get<std::string>()] =
			BucketPath("program/" + Entry["Down_Url"].get<std::string>());
	}
	const auto AddAssets = [&](const std::string& List, const std::string& CompanyFolder) {
		const nlohmann::json Assets = ReadJson(BucketFile(BucketPath(List)));
		for (const auto& Entry : Assets["List"])
		{
			const std::string Name = Entry["SelfName"];
			const std::string Folder = Entry["DownPath"];
			// Company lists take their WebInfo.json files from the company's own JSON folder: for
			// company 7, "json/7/" plus the name instead of "asset/" plus folder and name. The
			// general list passes an empty CompanyFolder and so always uses "asset/". The local
			// path is formed the same way in both cases.
			const bool bWebInfo = !CompanyFolder.empty() && Name.find("WebInfo.json") != std::string::npos;
			Files[CompanionProject + Folder + "/" + Name] =
				BucketPath(bWebInfo ? CompanyFolder + Name : "asset/" + Folder + "/" + Name);
		}
	};
	AddAssets("json/DownLoadInfos.json", "");
	const nlohmann::json Companies = ReadJson(BucketFile(BucketPath("json/DownCompanyInfos.json")));
	for (const auto& Company : Companies["List"])
	{
		const std::string Id = std::to_string(Company["Company_ID"].get<int>());
		// An entry with the same local path as an earlier one replaces it, so the later company
		// list wins.
		AddAssets("json/" + Id + "/DownLoadCompanyInfos.json", "json/" + Id + "/");
	}
	return Files;
}

int FStagedLauncherTest::ClosedPort()
{
	return UnusedLoopbackPort();
}
