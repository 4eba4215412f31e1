// Carries the companion's user database across a reinstallation: copied out to the copy folder before the
// install root is cleared, moved back at the start of the necessary-asset phase.
//
// The copy folder keeps a file flat under its clean name unless another file of the listing has the same
// clean name (ASCII case ignored, as on the target platform's file system); such files keep their sub-path
// below the database folder, so none replaces another. A flat name that equals the first folder of a kept
// sub-path would stand as a file where that folder must be, so that file keeps its sub-path too. The move
// restores each file to its path below the copy folder, so flat files come back flat and kept sub-paths come
// back where they were.
#include "corv_GameInstance.h"

#include "Drovik_FunctionBPLibrary.h"
#include "corv_FoldedKey.h"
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

FString UserDatabaseCopyDir()
{
	return FPaths::ConvertRelativePathToFull(FPaths::ProjectDir() + CorvLayout::UserDatabaseCopy);
}

TArray<FString> ListFilesBelow(const FString& Folder)
{
	TArray<FString> Files;
	UDrovik_FunctionBPLibrary::BP_FindsAllfile(Folder, TEXT("*"), Files, true);
	return Files;
}

// The path of File below Folder (which ends in "/"); the clean name when the listing gave another form.
FString PathBelow(const FString& Folder, const FString& File)
{
	return File.StartsWith(Folder, ESearchCase::CaseSensitive) ? File.Mid(Folder.Len()) : FPaths::GetCleanFilename(File);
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
		++NameCounts[FoldedKey(FPaths::GetCleanFilename(File).View())];
	}

	TArray<FString> Paths;
	std::vector<bool> KeepsSubPath;
	std::set<std::string> KeptFirstSegments;
	for (const FString& File : Files)
	{
		const FString CleanName = FPaths::GetCleanFilename(File);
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
}

void Ucorv_GameInstance::G_Copy_User_info()
{
	CopyUserDatabaseOut();
}

bool Ucorv_GameInstance::CopyUserDatabaseOut()
{
	const FString Source = CompanionUserDatabaseDir();
	const FString Target = UserDatabaseCopyDir();
	const TArray<FString> Files = ListFilesBelow(Source);
	const TArray<FString> Paths = CopyPaths(Source, Files);

	std::set<std::string> AlreadySaved;
	for (const FString& Saved : ListFilesBelow(Target))
	{
		AlreadySaved.insert(Saved.ToStdString());
	}

	TArray<FString> Made;
	bool bAllSaved = true;
	for (int32 Index = 0; Index < Files.Num(); ++Index)
	{
		const FString& File = Files[Index];
		const FString Destination = Target + Paths[Index];
		// A file already in the copy folder was left by a run that ended before its move: it is the saved
		// user data, and the file in the install root is not, so it is kept as it is.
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
		}
		bAllSaved = bAllSaved && bCopied;
	}
	if (!bAllSaved)
	{
		// The install root is kept, so the copies made now only duplicate live files; left here, a later
		// move would put them over whatever the companion writes in the meantime.
		for (const FString& Copy : Made)
		{
			bool bDeleted = false;
			UDrovik_FunctionBPLibrary::BP_DeleteSomething(Copy, bDeleted);
		}
	}
	return bAllSaved;
}

bool Ucorv_GameInstance::HasSavedUserDatabase() const
{
	return !ListFilesBelow(UserDatabaseCopyDir()).IsEmpty();
}

void Ucorv_GameInstance::DiscardUserDatabaseCopies()
{
	bool bDeleted = false;
	UDrovik_FunctionBPLibrary::BP_Delete_dir(UserDatabaseCopyDir(), bDeleted);
}

void Ucorv_GameInstance::G_Move_User_info()
{
	const FString Source = UserDatabaseCopyDir();
	const FString Target = CompanionUserDatabaseDir();
	const TArray<FString> Files = ListFilesBelow(Source);

	TArray<FString> Restored;
	bool bAllRestored = true;
	for (const FString& File : Files)
	{
		const bool bCopied = UDrovik_FunctionBPLibrary::BP_CopysSomething(File, Target + PathBelow(Source, File));
		LogCopyResult(LabelMove, TEXT("----->>>Move----->>>"), bCopied);
		if (bCopied)
		{
			Restored.Add(File);
		}
		bAllRestored = bAllRestored && bCopied;
	}

	bool bDeleted = false;
	if (bAllRestored)
	{
		UDrovik_FunctionBPLibrary::BP_Delete_dir(Source, bDeleted);
		return;
	}
	// The copy folder now holds the only copy of what could not be restored, so it stays, but without the
	// files that are back in place: a later move must not replace newer data with them, and a later copy
	// must not keep them over newer data.
	for (const FString& File : Restored)
	{
		UDrovik_FunctionBPLibrary::BP_DeleteSomething(File, bDeleted);
	}
}
