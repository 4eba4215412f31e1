#include "corv_InstallState.h"

#include "Drovik_FunctionBPLibrary.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "corv_Layout.h"

namespace
{
FString Full(const FString& Relative)
{
	return FPaths::ConvertRelativePathToFull(Relative);
}

FString StoredPackageList()
{
	return Full(CorvLayout::LocalManifest(CorvLayout::PackageList));
}

FString MarkerPath()
{
	return Full(FPaths::ProjectDir() + CorvLayout::UpdateMarker);
}

FString CopyBeingRemovedDir()
{
	return Full(FPaths::ProjectDir() + CorvLayout::UserDatabaseCopyBeingRemoved);
}

IPlatformFile& PlatformFile()
{
	return FPlatformFileManager::Get().GetPlatformFile();
}

// True when the marker stands; OutVersion then holds what it says.
bool ReadMarker(FString& OutVersion)
{
	return FFileHelper::LoadFileToString(OutVersion, *MarkerPath());
}

bool DeleteTree(const FString& Directory)
{
	bool bDeleted = false;
	UDrovik_FunctionBPLibrary::BP_Delete_dir(Directory, bDeleted);
	return bDeleted;
}

bool DeleteIfThere(const FString& File)
{
	return PlatformFile().DeleteFile(*File) || !PlatformFile().FileExists(*File);
}
}

FString FCorvInstallState::InstalledVersion()
{
	FString MarkedVersion;
	if (ReadMarker(MarkedVersion))
	{
		return MarkedVersion;
	}
	FString StoredVersion;
	UDrovik_FunctionBPLibrary::Load_Project_all_path(StoredPackageList(), StoredVersion);
	return StoredVersion;
}

bool FCorvInstallState::IsReplacing()
{
	FString MarkedVersion;
	return ReadMarker(MarkedVersion) && MarkedVersion.IsEmpty();
}

void FCorvInstallState::PrepareUpdate()
{
	PlatformFile().DeleteFile(*FetchedPackageList());
	DeleteTree(UserDatabaseCopyBeingMadeDir());
	DeleteTree(CopyBeingRemovedDir());
	FString MarkedVersion;
	if (ReadMarker(MarkedVersion) && !MarkedVersion.IsEmpty())
	{
		// An earlier launcher's copy-out that was cut off before its replacement began: the install root has
		// stood since, so its live files may be newer than these copies.
		DiscardUserDatabaseCopy();
	}
}

FString FCorvInstallState::FetchedPackageList()
{
	return Full(CorvLayout::LocalManifest(CorvLayout::FetchedPackageList));
}

FString FCorvInstallState::PackageListToRead()
{
	const FString Fetched = FetchedPackageList();
	return PlatformFile().FileExists(*Fetched) ? Fetched : StoredPackageList();
}

bool FCorvInstallState::RecordSameVersion()
{
	const FString Fetched = FetchedPackageList();
	if (PlatformFile().FileExists(*Fetched) && !PlatformFile().MoveFile(*StoredPackageList(), *Fetched))
	{
		return false;
	}
	// An earlier launcher's marker named the version the install holds, which the stored list now names too.
	FString MarkedVersion;
	return !ReadMarker(MarkedVersion) || MarkedVersion.IsEmpty() || DeleteIfThere(MarkerPath());
}

void FCorvInstallState::DropFetchedList()
{
	PlatformFile().DeleteFile(*FetchedPackageList());
}

bool FCorvInstallState::BeginReplacement()
{
	return FFileHelper::SaveStringToFileDurably(FString(), *MarkerPath());
}

bool FCorvInstallState::FinishReplacement()
{
	// The marker goes only once the stored list names the new version, so a run that ends between the two
	// leaves a replacement to take up again.
	const FString Fetched = FetchedPackageList();
	return (!PlatformFile().FileExists(*Fetched) || PlatformFile().MoveFile(*StoredPackageList(), *Fetched)) &&
		DeleteIfThere(MarkerPath());
}

FString FCorvInstallState::UserDatabaseCopyDir()
{
	return Full(FPaths::ProjectDir() + CorvLayout::UserDatabaseCopy);
}

FString FCorvInstallState::UserDatabaseCopyBeingMadeDir()
{
	return Full(FPaths::ProjectDir() + CorvLayout::UserDatabaseCopyBeingMade);
}

bool FCorvInstallState::HasUserDatabaseCopy()
{
	return IFileManager::Get().DirectoryExists(*UserDatabaseCopyDir());
}

bool FCorvInstallState::PublishUserDatabaseCopy()
{
	const FString BeingMade = UserDatabaseCopyBeingMadeDir();
	if (!IFileManager::Get().DirectoryExists(*BeingMade))
	{
		return true;
	}
	const FString CopyDir = UserDatabaseCopyDir();
	if (!PlatformFile().MoveFile(*CopyDir, *BeingMade))
	{
		return false;
	}
	if (PlatformFile().FlushFileSystem(*CopyDir))
	{
		return true;
	}
	// The install root stands whole, so the live files are the user's data.
	DiscardUserDatabaseCopy();
	return false;
}

bool FCorvInstallState::DiscardUserDatabaseCopy()
{
	const FString CopyDir = UserDatabaseCopyDir();
	if (!HasUserDatabaseCopy())
	{
		return true;
	}
	// Renamed aside in one step, the copy folder is gone whole or not at all; what the deletion leaves there
	// is never read, and the next update removes it.
	const FString BeingRemoved = CopyBeingRemovedDir();
	DeleteTree(BeingRemoved);
	if (PlatformFile().MoveFile(*BeingRemoved, *CopyDir))
	{
		return DeleteTree(BeingRemoved);
	}
	return DeleteTree(CopyDir);
}
