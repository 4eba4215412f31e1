// The company-asset phase, the last of the update: fetch the company list, then for each company id in
// turn keep its stored asset list, fetch its list over it, compare the two and fetch the selected files one
// at a time. The phase ends with one more progress event; nothing follows it.
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "corv_Layout.h"
#include "corv_Log.h"
#include "web/BackStage_Down_Asset.h"

namespace
{
FString LocalCompanyList()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::LocalManifest(CorvLayout::CompanyList));
}

// A company's stored asset list, relative: it is deleted and downloaded under this form and read under
// its full form, all naming the same file.
FString StoredCompanyList(int32 CompanyID)
{
	return CorvLayout::CompanionProjectDir() + CorvLayout::CompanyListsFolder + FString::FromInt(CompanyID) + TEXT("/") +
		CorvLayout::CompanyAssetList;
}

TArray<FDownLoadPaths> ReadStoredCompanyList(int32 CompanyID)
{
	TArray<FDownLoadPaths> Entries;
	UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(FPaths::ConvertRelativePathToFull(StoredCompanyList(CompanyID)), Entries);
	return Entries;
}
}

void Ucorv_GameInstance::G_Down_Load_Asset()
{
	DownloadActors_Save.Empty();
	Down_Load_Num = 0;
	Down_Load_current_Num = 0;
	Down_Load_Company = 0;
	Down_Load_current_Company = 0;
	Down_start = false;
	Down_Load_Asset_isok = false;

	// The stored company list is not read first: the download replaces it.
	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_Asset_Json))
	{
		Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + CorvLayout::CompanyList, LocalCompanyList());
	}
}

void Ucorv_GameInstance::G_Down_Load_Asset_1(const bool& down_error)
{
	Down_start = true;
	// After a failed download this is the copy an earlier run stored, if any.
	save_down_company = UDrovik_FunctionBPLibrary::Load_company_all_path(LocalCompanyList());
	if (save_down_company.IsEmpty())
	{
		Down_Load_Asset_isok = true;
		BP_Refresh_Down_Loading_assets(Down_Load_Num, Down_Load_Num, Down_Load_Company, Down_Load_Company);
		return;
	}
	Down_Load_Company = save_down_company.Num();
	Down_Load_current_Company = 0;
	const int32 FirstCompany = save_down_company[0];
	G_Down_Load_Asset_Company(FirstCompany, Down_Asset_company, down_error);
}

void Ucorv_GameInstance::G_Down_Load_Asset_Company(const int32& WebCompanyID, const ELocalDown_Asset_Type& Downtype,
	const bool& down_error)
{
	ABackStage_Down_Asset* Downloader = SpawnDownloader(Downtype);
	if (!Downloader)
	{
		return;
	}
	Downloader->Savecompany = WebCompanyID;

	// The company's list as the previous run left it, kept before the new one is downloaded over it.
	G_Save_Local_Down_Datas = ReadStoredCompanyList(WebCompanyID);
	CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_Asset_Company"),
		TEXT("----->>>G_Save_Local_Down_Datas----->>>") + FString::FromInt(G_Save_Local_Down_Datas.Num()));

	// The stored list is deleted unless the download that ended just before failed. So a failed download of
	// this list leaves nothing to read, and the company is skipped for the run.
	const FString StoredList = StoredCompanyList(WebCompanyID);
	if (!down_error)
	{
		bool bDeleted = false;
		UDrovik_FunctionBPLibrary::BP_DeleteSomething(StoredList, bDeleted);
	}
	Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + FString::FromInt(WebCompanyID) + TEXT("/") +
			CorvLayout::CompanyAssetList,
		StoredList);
}

void Ucorv_GameInstance::G_Down_Load_Asset_Company_2(const int32& WebCompanyID,
	[[maybe_unused]] const ELocalDown_Asset_Type& Downtype, const bool& down_error)
{
	Down_Load_current_Company += 1;

	const TArray<FDownLoadPaths> WebList = ReadStoredCompanyList(WebCompanyID);
	CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_Asset_Company_2"),
		TEXT("----->>>Local_Down_Datas----->>>") + FString::FromInt(WebList.Num()));

	TArray<FDownLoadPaths> Selected;
	G_proofread_Asset_Down_info(G_Save_Local_Down_Datas, WebList, WebCompanyID, Selected);
	QueueAssetDownloads(Selected, G_Down_URL + CorvLayout::ServerJson + FString::FromInt(WebCompanyID) + TEXT("/"),
		TEXT("Ucorv_GameInstance::G_Down_Load_Asset_Company_2"));

	if (DownLoadUrl.IsEmpty())
	{
		FinishCompany(down_error);
		return;
	}
	Down_Load_Num = DownLoadUrl.Num();
	Down_Load_current_Num = 0;
	G_Down_Load_Asset_Http(WebCompanyID, Down_Asset, down_error);
}

void Ucorv_GameInstance::G_Down_Load_Asset_Http(const int32& WebCompanyID, const ELocalDown_Asset_Type& Downtype,
	const bool& down_error)
{
	if (DownLoadUrl.IsEmpty() || DownLoadUrl.Num() != Downsavepath.Num())
	{
		FinishCompany(down_error);
		return;
	}
	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Downtype))
	{
		Downloader->Savecompany = WebCompanyID;
		Downloader->DownLoadResources(DownLoadUrl[0], Downsavepath[0]);
	}
	// The head leaves the queue whether or not a downloader came; without one nothing calls back.
	DownLoadUrl.RemoveAt(0);
	Downsavepath.RemoveAt(0);
}

void Ucorv_GameInstance::FinishCompany(const bool& down_error)
{
	if (save_down_company.Num() > 1)
	{
		save_down_company.RemoveAt(0);
		const int32 NextCompany = save_down_company[0];
		G_Down_Load_Asset_Company(NextCompany, Down_Asset_company, down_error);
		return;
	}
	// The update has ended. Down_start stays true until the next start of the update.
	save_down_company.Empty();
	Down_Load_Asset_isok = true;
	BP_Refresh_Down_Loading_assets(Down_Load_Num, Down_Load_Num, Down_Load_Company, Down_Load_Company);
}
