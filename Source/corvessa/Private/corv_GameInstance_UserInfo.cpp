// Carries the companion's user database across a reinstallation: copied out to the copy folder before the
// install root is cleared, moved back (each file renamed into place) at the start of the necessary-asset
// phase. Names come from the disk, so they are taken as they are: only "/" separates them ("\" is part of a
// name here).
//
// The copy folder keeps a file flat under its clean name unless another file of the listing has the same
// clean name (ASCII case ignored, as on the target platform's file system); such files keep their sub-path
// below the database folder, so none replaces another. A flat name that equals the first folder of a kept
// sub-path would stand as a file where that folder must be, so that file keeps its sub-path too. The move
// restores each file to its path below the copy folder, so flat files come back flat and kept sub-paths come
// back where they were.
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "HAL/PlatformFileManager.h"
#include "corv_FoldedKey.h"
#include "corv_InstallState.h"
#include "corv_Layout.h"
#include "corv_Log.h"

#include <map>
#include <set>
#include <vector>

namespace
{
FString CompanionUserDatabaseDir()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::CompanionProjectDir() + CorvLayout::UserDatabase);
}

TArray<FString> ListFilesBelow(const FString& Folder)
{
	TArray<FString> Files;
	UDrovik_FunctionBPLibrary::BP_FindsAllfile(Folder, TEXT("*"), Files, true);
	return Files;
}

// A listed file's own name: what follows its last "/".
FString NameOf(const FString& File)
{
	const std::string_view Text = File.View();
	return FString(Text.substr(Text.find_last_of('/') + 1));
}

// The path of File below Folder (which ends in "/"); the bare name when the listing gave another form.
FString PathBelow(const FString& Folder, const FString& File)
{
	return File.StartsWith(Folder, ESearchCase::CaseSensitive) ? File.Mid(Folder.Len()) : NameOf(File);
}

void LogCopyResult(const TCHAR* Label, const TCHAR* Prefix, bool bCopied)
{
	CorvLog(Label, FString(Prefix) + (bCopied ? TEXT("true") : TEXT("false")));
}

// The first segment of a path below the copy folder, folded: the name it takes at the top of that folder.
std::string FoldedFirstSegment(const FString& PathBelowCopy)
{
	const std::string_view Text = PathBelowCopy.View();
	return FoldedKey(Text.substr(0, Text.find('/')));
}

// Each file's path below the copy folder: flat under its clean name, or its sub-path below Source when that
// name is shared with another file or with the first folder of a kept sub-path. Keeping one more sub-path
// can take a new first folder, so the test repeats until no flat name meets one.
TArray<FString> CopyPaths(const FString& Source, const TArray<FString>& Files)
{
	std::map<std::string, int32> NameCounts;
	for (const FString& File : Files)
	{
		++NameCounts[FoldedKey(NameOf(File).View())];
	}

	TArray<FString> Paths;
	std::vector<bool> KeepsSubPath;
	std::set<std::string> KeptFirstSegments;
	for (const FString& File : Files)
	{
		const FString CleanName = NameOf(File);
		const bool bShared = NameCounts[FoldedKey(CleanName.View())] > 1;
		Paths.Add(bShared ? PathBelow(Source, File) : CleanName);
		KeepsSubPath.push_back(bShared);
		if (bShared)
		{
			KeptFirstSegments.insert(FoldedFirstSegment(Paths.Last()));
		}
	}

	for (bool bChanged = true; bChanged;)
	{
		bChanged = false;
		for (int32 Index = 0; Index < Files.Num(); ++Index)
		{
			if (!KeepsSubPath[Index] && KeptFirstSegments.count(FoldedKey(Paths[Index].View())) != 0)
			{
				Paths[Index] = PathBelow(Source, Files[Index]);
				KeepsSubPath[Index] = true;
				KeptFirstSegments.insert(FoldedFirstSegment(Paths[Index]));
				bChanged = true;
			}
		}
	}
	return Paths;
}

const TCHAR* const LabelCopy = TEXT("Ucorv_GameInstance::G_Copy_User_info");
const TCHAR* const LabelMove = TEXT("Ucorv_GameInstance::G_Move_User_info");

IPlatformFile& PlatformFile()
{
	return FPlatformFileManager::Get().GetPlatformFile();
}

void DeleteFiles(const TArray<FString>& Files)
{
	for (const FString& File : Files)
	{
		PlatformFile().DeleteFile(*File);
	}
}
}

void Ucorv_GameInstance::G_Copy_User_info()
{
	if (CopyUserDatabaseOut())
	{
		FCorvInstallState::PublishUserDatabaseCopy();
	}
}

bool Ucorv_GameInstance::CopyUserDatabaseOut()
{
	const FString Source = CompanionUserDatabaseDir();
	const TArray<FString> Files = ListFilesBelow(Source);
	const TArray<FString> Paths = CopyPaths(Source, Files);

	// A copy folder that stands holds what the user had when a replacement began that is not over yet (or
	// what a move back could not restore): it outranks the live files, and only what it lacks is added.
	// Otherwise the copy-out is made aside and put in place whole.
	const bool bCopyFolderStands = FCorvInstallState::HasUserDatabaseCopy();
	const FString Target =
		bCopyFolderStands ? FCorvInstallState::UserDatabaseCopyDir() : FCorvInstallState::UserDatabaseCopyBeingMadeDir();
	std::set<std::string> AlreadySaved;
	if (bCopyFolderStands)
	{
		for (const FString& Saved : ListFilesBelow(Target))
		{
			AlreadySaved.insert(Saved.ToStdString());
		}
	}

	TArray<FString> Made;
	bool bAllSaved = true;
	for (int32 Index = 0; Index < Files.Num(); ++Index)
	{
		const FString& File = Files[Index];
		// A FIFO, a socket or a device (a running companion's lock or socket, say) holds no data to keep.
		if (!PlatformFile().FileExists(*File))
		{
			CorvLog(LabelCopy, TEXT("----->>>NotAFile----->>>") + File);
			continue;
		}
		const FString Destination = Target + Paths[Index];
		if (AlreadySaved.count(Destination.ToStdString()) != 0)
		{
			CorvLog(LabelCopy, TEXT("----->>>CopyKept----->>>") + Destination);
			continue;
		}
		const bool bCopied = UDrovik_FunctionBPLibrary::BP_CopysSomething(File, Destination);
		LogCopyResult(LabelCopy, TEXT("----->>>Copy----->>>"), bCopied);
		if (bCopied)
		{
			Made.Add(Destination);
			continue;
		}
		CorvLog(LabelCopy, TEXT("----->>>NotCopied----->>>") + File);
		bAllSaved = false;
	}
	// The copies must be on the disk before anything may count on them.
	if (bAllSaved && (Made.IsEmpty() || PlatformFile().FlushFileSystem(*Target)))
	{
		return true;
	}
	if (bAllSaved)
	{
		CorvLog(LabelCopy, TEXT("----->>>NotFlushed----->>>") + Target);
	}
	// The live files stand, so the copies made now only duplicate them; left, they would come back over
	// whatever the companion writes in the meantime.
	if (bCopyFolderStands)
	{
		DeleteFiles(Made);
	}
	else
	{
		bool bDeleted = false;
		UDrovik_FunctionBPLibrary::BP_Delete_dir(Target, bDeleted);
	}
	return false;
}

void Ucorv_GameInstance::G_Move_User_info()
{
	// While a replacement stands, the copy folder stays the user's database: moved into an install root that
	// the next run clears again, its flat files would only mix with whatever that root still holds.
	if (FCorvInstallState::IsReplacing())
	{
		return;
	}
	const FString Source = FCorvInstallState::UserDatabaseCopyDir();
	const FString Target = CompanionUserDatabaseDir();
	const TArray<FString> Files = ListFilesBelow(Source);

	// Both folders lie below Saved/, so a rename puts a saved file back in one step and leaves nothing to
	// flush or delete; a copy serves where a rename cannot (a folder of the destination still missing,
	// another file system), and its saved file goes only once the copy is on the disk.
	int32 Restored = 0;
	TArray<FString> Copied;
	for (const FString& File : Files)
	{
		const FString Destination = Target + PathBelow(Source, File);
		const bool bRenamed = PlatformFile().MoveFile(*Destination, *File);
		const bool bCopied = !bRenamed && UDrovik_FunctionBPLibrary::BP_CopysSomething(File, Destination);
		LogCopyResult(LabelMove, TEXT("----->>>Move----->>>"), bRenamed || bCopied);
		if (bCopied)
		{
			Copied.Add(File);
		}
		if (bRenamed || bCopied)
		{
			++Restored;
			continue;
		}
		ReportInstallError(LabelMove, TEXT("----->>>NotMoved----->>>") + File);
	}

	if (!Copied.IsEmpty() && !PlatformFile().FlushFileSystem(*Target))
	{
		ReportInstallError(LabelMove, TEXT("----->>>NotFlushed----->>>") + Target);
		return;
	}
	if (Restored == Files.Num())
	{
		if (!FCorvInstallState::DiscardUserDatabaseCopy())
		{
			ReportInstallError(LabelMove, TEXT("----->>>CopyFolderNotRemoved----->>>") + Source);
		}
		return;
	}
	// The copy folder now holds the only copy of what could not be restored, so it stays, but without the
	// files that are back in place: a later move must not replace newer data with them, and a later copy-out
	// must not keep them over newer data.
	DeleteFiles(Copied);
}
