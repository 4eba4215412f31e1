// The program-package phase: fetch the package list, then either the missing files (same version) or the
// whole package after saving the user database and clearing the install root (new version).
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "Engine/World.h"
#include "corv_Layout.h"
#include "corv_Log.h"
#include "corv_PathSafety.h"
#include "corv_UpdateMarker.h"
#include "web/BackStage_Down_Asset.h"

namespace
{
// The local package list: the stored version, the target of the list download and the list read after it.
FString LocalPackageList()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::LocalManifest(CorvLayout::PackageList));
}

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

	ReadStoredVersion();
	bReplacingPackage = false;
	bProgramFileInFlight = false;

	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_program_Json))
	{
		MarkUpdateStart();
		const FString PackageList = LocalPackageList();
		Downloader->DownLoadResources(G_Down_URL + CorvLayout::ServerJson + CorvLayout::PackageList, PackageList);
	}
}

void Ucorv_GameInstance::MarkUpdateStart()
{
	// While the marker holds a version, the install root has stood since any copy-out: files in the copy
	// folder come from a copy-out that was cut off and only duplicate live files, which may have changed
	// since, so they must never come back over them.
	FString MarkedVersion;
	if (FCorvUpdateMarker::Read(MarkedVersion) && !MarkedVersion.IsEmpty() && HasSavedUserDatabase())
	{
		DiscardUserDatabaseCopies();
	}
	FCorvUpdateMarker::Write(Corv_Version_Num);
}

void Ucorv_GameInstance::G_Down_Load_program_1()
{
	Down_start = true;

	FString ListVersion;
	const TArray<FDownload_p_InfoSon> ListEntries =
		UDrovik_FunctionBPLibrary::Load_Project_all_path(LocalPackageList(), ListVersion);

	// A list that names no file it could install (an error page, an empty body, no list at all, or only
	// entries refused as unsafe) says nothing about the package, so it must not clear the installed program:
	// nothing is fetched but its refused entries, which fail, and the install keeps its version on record.
	const bool bSameVersion = !Corv_Version_Num.IsEmpty() && Corv_Version_Num == ListVersion;
	const bool bNothingInstallable = ListEntries.IsEmpty() ? ListVersion.IsEmpty() : !NamesAnInstallableFile(ListEntries);
	if (bSameVersion || bNothingInstallable)
	{
		if (bSameVersion)
		{
			// The install holds the listed version; what it lacks is fetched now and on later runs.
			FCorvUpdateMarker::Remove();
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

	// New version: the package is replaced whole. The install still holds its version while the user
	// database is copied out; from the first change to the install on, until the replacement is done, the
	// stored version is none, so a run that ends at any point of it is followed by another replacement. The
	// install root is cleared only when the user database is safe in its copy folder; otherwise the new
	// package is fetched over the old one.
	bReplacingPackage = true;
	bEveryProgramFileArrived = true;
	bInstallRootCleared = false;
	const bool bUserDatabaseSaved = CopyUserDatabaseOut();
	// A marker still holding the installed version would have the next run discard the saved copies as
	// duplicates of live files: the install root is cleared only once the marker says it holds none.
	const bool bMarkedReplacing = FCorvUpdateMarker::Write(FString());
	if (bUserDatabaseSaved && bMarkedReplacing)
	{
		UDrovik_FunctionBPLibrary::BP_Delete_dir(CorvLayout::InstallRootDir(), bInstallRootCleared);
	}
	else
	{
		CorvLog(TEXT("Ucorv_GameInstance::G_Down_Load_program_1"),
			FString(bUserDatabaseSaved ? TEXT("----->>>UpdateMarkerNotWritten") : TEXT("----->>>UserDataBaseNotSaved")) +
				TEXT("----->>>KeepInstallRoot----->>>") + CorvLayout::InstallRootDir());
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
	// The file sent last has ended, and its outcome is in the flags. The free-space flag is never cleared,
	// so once set it counts every later file as failed: that can only keep the marker for another run.
	if (bProgramFileInFlight && (Down_timer_out || Down_space_no_enough))
	{
		bEveryProgramFileArrived = false;
	}
	bProgramFileInFlight = false;

	const int32 Queued = DownLoadUrl.Num();
	if (Queued == 0 || Queued != Downsavepath.Num())
	{
		// A replacement is done when the queue is used up and the install holds nothing but files of the
		// new list: the install root was cleared first, so a file that failed is missing and the next run's
		// same-version road fetches it; or every file came over the kept old ones. Entries refused as unsafe
		// are never installed, and later runs report them again. (Until the next phase has moved the user
		// database back, its copy folder says that the replacement is not over: see ReadStoredVersion.)
		if (bReplacingPackage && Queued == 0 && (bInstallRootCleared || bEveryProgramFileArrived))
		{
			FCorvUpdateMarker::Remove();
		}
		bReplacingPackage = false;
		Down_start = false;
		Down_Load_program_isok = true;
		G_Down_Load_necessary_Asset();
		return;
	}
	if (ABackStage_Down_Asset* Downloader = SpawnDownloader(Down_program))
	{
		bProgramFileInFlight = !Downsavepath[0].IsEmpty();
		Downloader->DownLoadResources(DownLoadUrl[0], Downsavepath[0]);
	}
	// The head leaves the queue whether or not a downloader came; without one nothing calls back.
	DownLoadUrl.RemoveAt(0);
	Downsavepath.RemoveAt(0);
}
