// The program-package phase: fetch the package list, then either the missing files (same version) or the
// whole package after saving the user database and clearing the install root (new version).
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "Engine/World.h"
#include "corv_Layout.h"
#include "corv_Log.h"
#include "corv_PathSafety.h"
#include "web/BackStage_Down_Asset.h"

namespace
{
// The local package list: the stored version, the target of the list download and the list read after it.
FString LocalPackageList()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::LocalManifest(CorvLayout::PackageList));
}
}

ABackStage_Down_Asset* Ucorv_GameInstance::SpawnDownloader(ELocalDown_Asset_Type Downtype)
{
	UWorld* World = GetWorld();
	ABackStage_Down_Asset* Downloader = World ? World->SpawnActor<ABackStage_Down_Asset>() : nullptr;
	if (Downloader)
	{
		DownloadActors_Save.Add(Downloader);
		Downloader->Down_type = Downtype;
	}
	return Downloader;
}

void Ucorv_GameInstance::G_Down_Load_program()
{
	DownloadActors_Save.Empty();
	Down_Load_Num = 0;
	Down_Load_current_Num = 0;
	Down_Load_Company = 0;
	Down_Load_current_Company = 0;
	Down_Load_Asset_isok = false;
	Down_Load_necessary_Asset_isok = false;
	Down_Load_program_isok = false;
	Down_start = false;

	const FString PackageList = LocalPackageList();
	Corv_Version_Num.Empty();
	UDrovik_FunctionBPLibrary::Load_Project_all_path(PackageList, Corv_Version_Num);

	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_program_Json))
	{
		Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + CorvLayout::PackageList, PackageList);
	}
}

void Ucorv_GameInstance::G_Down_Load_program_1()
{
	Down_start = true;

	FString ListVersion;
	const TArray<FDownload_p_InfoSon> ListEntries =
		UDrovik_FunctionBPLibrary::Load_Project_all_path(LocalPackageList(), ListVersion);

	// A list with neither a version nor an entry (an error page, an empty body, no list at all) says
	// nothing about the package, so it must not clear the installed program: nothing is fetched.
	const bool bListSaysNothing = ListVersion.IsEmpty() && ListEntries.IsEmpty();
	const bool bSameVersion = !Corv_Version_Num.IsEmpty() && Corv_Version_Num == ListVersion;
	if (bListSaysNothing || bSameVersion)
	{
		TArray<FDownload_p_InfoSon> Missing;
		if (bSameVersion)
		{
			UDrovik_FunctionBPLibrary::proofread_Project_Down_info(CorvLayout::InstallRootDir(), ListEntries, Missing);
		}
		if (Missing.IsEmpty())
		{
			Down_start = false;
			Down_Load_program_isok = true;
			G_Down_Load_necessary_Asset();
			return;
		}
		G_Down_Load_program_refresh(Missing);
		Down_Load_Num = DownLoadUrl.Num();
		G_Down_Load_program_Http();
		return;
	}

	// New version: the package is replaced whole. The install root is cleared only when the user
	// database is safe in its copy folder; otherwise the new package is fetched over the old one.
	if (CopyUserDatabaseOut())
	{
		bool bDeleted = false;
		UDrovik_FunctionBPLibrary::BP_Delete_dir(CorvLayout::InstallRootDir(), bDeleted);
	}
	else
	{
		CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_program_1"),
			TEXT("----->>>UserDataBaseNotSaved----->>>KeepInstallRoot----->>>") + CorvLayout::InstallRootDir());
	}
	Corv_Version_Num = ListVersion;
	G_Down_Load_program_refresh(ListEntries);
	Down_Load_Num = DownLoadUrl.Num();
	G_Down_Load_program_Http();
}

void Ucorv_GameInstance::G_Down_Load_program_refresh(const TArray<FDownload_p_InfoSon>& input_path)
{
	DownLoadUrl.Empty();
	Downsavepath.Empty();
	const FString InstallRoot = FPaths::ConvertRelativePathToFull(CorvLayout::InstallRootDir());
	for (const FDownload_p_InfoSon& Entry : input_path)
	{
		// The list comes from outside: a save path must not lead a write out of the install root.
		if (!CorvPathSafety::IsContainedRelativePath(Entry.Down_save_path))
		{
			CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_program_refresh"),
				TEXT("----->>>UnsafeSavePath----->>>") + Entry.Down_Url + TEXT("----->>>") +
					CorvPathSafety::Printable(Entry.Down_save_path));
			continue;
		}
		DownLoadUrl.Add(G_Down_URL + CorvLayout::ServerProgram + Entry.Down_Url);
		Downsavepath.Add(InstallRoot + Entry.Down_save_path);
	}
}

void Ucorv_GameInstance::G_Down_Load_program_Http()
{
	const int32 Queued = DownLoadUrl.Num();
	if (Queued == 0 || Queued != Downsavepath.Num())
	{
		Down_start = false;
		Down_Load_program_isok = true;
		G_Down_Load_necessary_Asset();
		return;
	}
	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_program))
	{
		Downloader->DownLoadResources(DownLoadUrl[0], Downsavepath[0]);
	}
	// The head leaves the queue whether or not a downloader came; without one nothing calls back.
	DownLoadUrl.RemoveAt(0);
	Downsavepath.RemoveAt(0);
}
