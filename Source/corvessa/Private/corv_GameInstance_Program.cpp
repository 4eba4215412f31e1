// The program-package phase: fetch the package list, then either the missing files (same version) or the
// whole package after saving the user database and clearing the install root (new version).
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "Engine/World.h"
#include "corv_InstallState.h"
#include "corv_Layout.h"
#include "corv_Log.h"
#include "corv_PathSafety.h"
#include "web/BackStage_Down_Asset.h"

namespace
{
const TCHAR* const LabelProgram1 = TEXT("Ucorv_GameInstance::G_Down_Load_program_1");
const TCHAR* const LabelProgramHttp = TEXT("Ucorv_GameInstance::G_Down_Load_program_Http");

// The entries whose file is missing below the install root, in list order. Each entry is judged before
// the disk is asked: one whose save path would land outside the install root is never looked for and
// counts as missing, so it is queued and reported as a failed download. The search looks where the file
// is written.
TArray<FDownload_p_InfoSon> MissingProgramFiles(const TArray<FDownload_p_InfoSon>& Entries)
{
	// The safe entries are searched in one call, so that they share the walks of the install.
	TArray<FDownload_p_InfoSon> Searched;
	for (const FDownload_p_InfoSon& Entry : Entries)
	{
		if (CorvPathSafety::IsSafeProgramSavePath(Entry.Down_save_path))
		{
			FDownload_p_InfoSon& AsWritten = Searched.Emplace_GetRef(Entry);
			AsWritten.Down_save_path = CorvPathSafety::WithSlashes(Entry.Down_save_path);
		}
	}
	TArray<FDownload_p_InfoSon> NotFound;
	UDrovik_FunctionBPLibrary::proofread_Project_Down_info(CorvLayout::InstallRootDir(), Searched, NotFound);

	// What was not found is a subsequence of the searched entries, in their order. Equal entries get equal
	// answers, so a searched entry is missing exactly when it equals the next entry not yet matched.
	TArray<FDownload_p_InfoSon> Missing;
	int32 NextSearched = 0;
	int32 NextNotFound = 0;
	for (const FDownload_p_InfoSon& Entry : Entries)
	{
		bool bMissing = true;
		if (CorvPathSafety::IsSafeProgramSavePath(Entry.Down_save_path))
		{
			const FDownload_p_InfoSon& AsWritten = Searched[NextSearched++];
			bMissing = NextNotFound < NotFound.Num() &&
				NotFound[NextNotFound].Down_Url.Equals(AsWritten.Down_Url, ESearchCase::CaseSensitive) &&
				NotFound[NextNotFound].Down_save_path.Equals(AsWritten.Down_save_path, ESearchCase::CaseSensitive);
			NextNotFound += bMissing ? 1 : 0;
		}
		if (bMissing)
		{
			Missing.Add(Entry);
		}
	}
	return Missing;
}

bool NamesAnInstallableFile(const TArray<FDownload_p_InfoSon>& Entries)
{
	for (const FDownload_p_InfoSon& Entry : Entries)
	{
		if (CorvPathSafety::IsSafeProgramSavePath(Entry.Down_save_path))
		{
			return true;
		}
	}
	return false;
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
	Down_install_error = false;

	ReadStoredVersion();
	bReplacingPackage = false;

	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_program_Json))
	{
		FCorvInstallState::PrepareUpdate();
		Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + CorvLayout::PackageList,
			FCorvInstallState::FetchedPackageList());
	}
}

void Ucorv_GameInstance::ReportInstallError(const TCHAR* Label, const FString& Message)
{
	Down_install_error = true;
	CorvLog(Label, Message);
}

void Ucorv_GameInstance::G_Down_Load_program_1()
{
	Down_start = true;

	FString ListVersion;
	const TArray<FDownload_p_InfoSon> ListEntries =
		UDrovik_FunctionBPLibrary::Load_Project_all_path(FCorvInstallState::PackageListToRead(), ListVersion);

	// A list that names no file it could install (an error page, an empty body, no list at all, or only
	// entries refused as unsafe) says nothing about the package, so it must not clear the installed program:
	// nothing is fetched but its refused entries, which fail, and the stored list stays the record.
	const bool bSameVersion = !Corv_Version_Num.IsEmpty() && Corv_Version_Num == ListVersion;
	const bool bNothingInstallable = ListEntries.IsEmpty() ? ListVersion.IsEmpty() : !NamesAnInstallableFile(ListEntries);
	if (bSameVersion || bNothingInstallable)
	{
		if (!bSameVersion)
		{
			FCorvInstallState::DropFetchedList();
		}
		else if (!FCorvInstallState::RecordSameVersion())
		{
			ReportInstallError(LabelProgram1, TEXT("----->>>PackageListNotStored----->>>") + FCorvInstallState::FetchedPackageList());
		}
		const TArray<FDownload_p_InfoSon> Missing = bSameVersion ? MissingProgramFiles(ListEntries) : ListEntries;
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

	// New version: the package is replaced whole, but only once the user database is safe; otherwise the
	// install and its record stay as they are, and a later run tries again.
	if (!StartReplacement())
	{
		FCorvInstallState::DropFetchedList();
		Down_start = false;
		Down_Load_program_isok = true;
		G_Down_Load_necessary_Asset();
		return;
	}
	bReplacingPackage = true;
	Corv_Version_Num = ListVersion;
	G_Down_Load_program_refresh(ListEntries);
	Down_Load_Num = DownLoadUrl.Num();
	G_Down_Load_program_Http();
}

bool Ucorv_GameInstance::StartReplacement()
{
	const FString InstallRoot = CorvLayout::InstallRootDir();
	const FString KeepInstallRoot = TEXT("----->>>KeepInstallRoot----->>>") + InstallRoot;
	if (!CopyUserDatabaseOut())
	{
		ReportInstallError(LabelProgram1, TEXT("----->>>UserDataBaseNotSaved") + KeepInstallRoot);
		return false;
	}
	// The marker stands before the copy folder does: a copy folder only ever outranks live files that a
	// replacement may have changed.
	if (!FCorvInstallState::BeginReplacement())
	{
		ReportInstallError(LabelProgram1, TEXT("----->>>UpdateMarkerNotWritten") + KeepInstallRoot);
		return false;
	}
	if (!FCorvInstallState::PublishUserDatabaseCopy())
	{
		ReportInstallError(LabelProgram1, TEXT("----->>>UserDataBaseNotSaved") + KeepInstallRoot);
		return false;
	}
	bool bCleared = false;
	UDrovik_FunctionBPLibrary::BP_Delete_dir(InstallRoot, bCleared);
	if (!bCleared)
	{
		// Files of the old version are left: the marker stands, so the next run replaces the package again.
		ReportInstallError(LabelProgram1, TEXT("----->>>InstallRootNotCleared----->>>") + InstallRoot);
		return false;
	}
	return true;
}

void Ucorv_GameInstance::G_Down_Load_program_refresh(const TArray<FDownload_p_InfoSon>& input_path)
{
	DownLoadUrl.Empty();
	Downsavepath.Empty();
	for (const FDownload_p_InfoSon& Entry : input_path)
	{
		DownLoadUrl.Add(G_Down_URL + CorvLayout::ServerProgram + Entry.Down_Url);
		// The list comes from outside: a file that would be written outside the install root is queued
		// without a save path, so the downloader reports it as a failed download and sends nothing.
		if (!CorvPathSafety::IsSafeProgramSavePath(Entry.Down_save_path))
		{
			CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_program_refresh"),
				TEXT("----->>>UnsafeSavePath----->>>") + Entry.Down_Url + TEXT("----->>>") +
					CorvPathSafety::Printable(Entry.Down_save_path));
			Downsavepath.Add(FString());
			continue;
		}
		Downsavepath.Add(CorvPathSafety::ProgramSavePath(Entry.Down_save_path));
	}
}

void Ucorv_GameInstance::G_Down_Load_program_Http()
{
	const int32 Queued = DownLoadUrl.Num();
	if (Queued == 0 || Queued != Downsavepath.Num())
	{
		// Every file of a replacement has been requested into the cleared install root: the install holds the
		// new version, a file that failed being missing, which the next run's same-version road fetches.
		// Entries refused as unsafe are never installed, and later runs report them again.
		if (bReplacingPackage && Queued == 0 && !FCorvInstallState::FinishReplacement())
		{
			ReportInstallError(LabelProgramHttp, TEXT("----->>>PackageListNotStored----->>>") +
					FCorvInstallState::FetchedPackageList());
		}
		bReplacingPackage = false;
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
