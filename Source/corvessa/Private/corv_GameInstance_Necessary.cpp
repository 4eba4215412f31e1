// The necessary-asset phase: the assets that belong to no company. Restore the user database, keep the
// stored list, fetch the server's list over it, compare the two and fetch the selected files one at a time;
// then the company-asset phase follows.
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "corv_Layout.h"
#include "web/BackStage_Down_Asset.h"

namespace
{
// The comparison's company filter for lists that belong to no company.
constexpr int32 NoCompanyFilter = -1;

// The list is saved under its relative form and read under its full form; both name the same file.
FString LocalNecessaryList()
{
	return CorvLayout::LocalManifest(CorvLayout::NecessaryAssetList);
}
}

void Ucorv_GameInstance::G_Down_Load_necessary_Asset()
{
	DownloadActors_Save.Empty();
	Down_Load_Num = 0;
	Down_Load_current_Num = 0;
	Down_Load_Company = 0;
	Down_Load_current_Company = 0;
	Down_Load_necessary_Asset_isok = false;
	Down_start = false;

	G_Move_User_info();

	// The list the previous run stored, read before the new one is downloaded over it.
	G_Save_Local_Down_Datas.Empty();
	UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(FPaths::ConvertRelativePathToFull(LocalNecessaryList()),
		G_Save_Local_Down_Datas);

	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_Necessary_Json))
	{
		Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + CorvLayout::NecessaryAssetList,
			LocalNecessaryList());
	}
}

void Ucorv_GameInstance::G_Down_Load_necessary_Asset_1()
{
	Down_start = true;

	TArray<FDownLoadPaths> WebList;
	UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(FPaths::ConvertRelativePathToFull(LocalNecessaryList()), WebList);
	TArray<FDownLoadPaths> Selected;
	G_proofread_Asset_Down_info(G_Save_Local_Down_Datas, WebList, NoCompanyFilter, Selected);
	QueueAssetDownloads(Selected, FString(), TEXT("Ucorv_GameInstance::G_Down_Load_necessary_Asset_1"));

	if (DownLoadUrl.IsEmpty())
	{
		Down_start = false;
		Down_Load_necessary_Asset_isok = true;
		G_Down_Load_Asset();
		return;
	}
	Down_Load_Num = DownLoadUrl.Num();
	Down_Load_current_Num = 0;
	G_Down_Load_necessary_Asset_Http();
}

void Ucorv_GameInstance::G_Down_Load_necessary_Asset_Http()
{
	if (DownLoadUrl.IsEmpty() || DownLoadUrl.Num() != Downsavepath.Num())
	{
		Down_start = false;
		Down_Load_necessary_Asset_isok = true;
		G_Down_Load_Asset();
		return;
	}
	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_Necessary_Asset))
	{
		Downloader->DownLoadResources(DownLoadUrl[0], Downsavepath[0]);
	}
	// The head leaves the queue whether or not a downloader came; without one nothing calls back.
	DownLoadUrl.RemoveAt(0);
	Downsavepath.RemoveAt(0);
}
