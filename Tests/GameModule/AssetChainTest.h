#pragma once

// Helpers for the asset phases' tests against the bucket server: list documents, the companion project
// folder's files, and what the server was asked for.
#include "ChainFixture.h"

#include "Engine/World.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct FAsset
{
	std::string Name;
	std::string Folder;
	int32 Company = -1;
	std::string Version = "1";
};

using FRows = std::vector<std::vector<int32>>;
using FPathList = std::vector<std::string>;

class FAssetChainTest : public FChainTest
{
protected:
	static std::string AssetList(const std::vector<FAsset>& Assets, const std::string& Version = "1")
	{
		nlohmann::json List = nlohmann::json::array();
		for (const FAsset& Asset : Assets)
		{
			List.push_back({{"SelfName", Asset.Name}, {"DownPath", Asset.Folder}, {"Company_ID", Asset.Company},
				{"Asset_version", Asset.Version}});
		}
		return nlohmann::json{{"version_number", Version}, {"List", List}}.dump();
	}

	static std::string CompanyList(const std::vector<int32>& Ids)
	{
		nlohmann::json List = nlohmann::json::array();
		for (int32 Id : Ids)
		{
			List.push_back({{"Company_ID", Id}});
		}
		return nlohmann::json{{"List", List}}.dump();
	}

	// A file below the companion project folder, as an absolute path.
	std::string Companion(const std::string& Below = "") const { return LocalFile("Saved/project/Wexmoor/Brannoch/" + Below); }
	std::string StoredCompanyList(int32 Id) const
	{
		return Companion("Saved/Config/User/" + std::to_string(Id) + "/DownLoadCompanyInfos.json");
	}

	// The paths below the base URL that the server was asked for, in order.
	FPathList Requested() const
	{
		FPathList Paths;
		for (const std::string& Path : Server.RequestedPaths())
		{
			Paths.push_back(Path.substr(BucketPath("").size()));
		}
		return Paths;
	}

	// Forgets what the server was asked and what the events carried, between two runs.
	void ForgetRun()
	{
		Server.ClearRequests();
		ProgramEvents.clear();
		AssetEvents.clear();
		Log.Clear();
	}
};
