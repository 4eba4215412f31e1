#pragma once

#include "CoreMinimal.h"

// The local folder layout and the server layout, each part named once. Joins are plain concatenation:
// every folder part that is joined further ends in "/".
namespace CorvLayout
{
// Below the project directory.
inline constexpr const TCHAR* Saved = TEXT("Saved/");
inline constexpr const TCHAR* ManifestFolder = TEXT("Config/Down/");       // below Saved/
inline constexpr const TCHAR* InstallRoot = TEXT("Saved/project/");
inline constexpr const TCHAR* UserDatabaseCopy = TEXT("Saved/DataBase/");
// The copy-out being made, and a copy folder being removed (see corv_InstallState.h).
inline constexpr const TCHAR* UserDatabaseCopyBeingMade = TEXT("Saved/DataBase.new/");
inline constexpr const TCHAR* UserDatabaseCopyBeingRemoved = TEXT("Saved/DataBase.old/");
// Stands while the install root is being replaced.
inline constexpr const TCHAR* UpdateMarker = TEXT("Saved/corvessa.update");

// Below the install root.
inline constexpr const TCHAR* CompanionProject = TEXT("Wexmoor/Brannoch/");
inline constexpr const TCHAR* CompanionLauncher = TEXT("Wexmoor/Brannoch.exe");
inline constexpr const TCHAR* CompanionWorkingFolder = TEXT("Wexmoor");

// Below the companion project folder.
inline constexpr const TCHAR* CompanyListsFolder = TEXT("Saved/Config/User/");
inline constexpr const TCHAR* UserDatabase = TEXT("Saved/Config/DataBase/");

// Manifest file names, the same locally and on the server.
inline constexpr const TCHAR* PackageList = TEXT("package_down.json");
inline constexpr const TCHAR* NecessaryAssetList = TEXT("DownLoadInfos.json");
inline constexpr const TCHAR* CompanyList = TEXT("DownCompanyInfos.json");
inline constexpr const TCHAR* CompanyAssetList = TEXT("DownLoadCompanyInfos.json");
// The package list just fetched, beside the stored one until the install holds its version.
inline constexpr const TCHAR* FetchedPackageList = TEXT("package_down.json.new");

// Below the base URL.
inline constexpr const TCHAR* ServerJson = TEXT("json/");
inline constexpr const TCHAR* ServerProgram = TEXT("program/");
inline constexpr const TCHAR* ServerAsset = TEXT("asset/");
// A company-list entry whose name contains this is fetched from the company's json/ folder.
inline constexpr const TCHAR* WebInfoMarker = TEXT("WebInfo.json");

// Path parts of the base URL after the bucket endpoint.
inline constexpr const TCHAR* ConstructionPathPart = TEXT("Fennrow/Windows/");
inline constexpr const TCHAR* NormalPathPart = TEXT("Wexmoor/Windows/");
inline constexpr const TCHAR* TestPathPart = TEXT("Wexmoor/Windows_test/");

// The running companion's image name.
inline constexpr const TCHAR* CompanionImageName = TEXT("Brannoch-Win64-Shipping.exe");
}

#include "Misc/Paths.h"

// Paths of the layout, in relative form (FPaths::ProjectDir() is relative to the executable's folder).
namespace CorvLayout
{
inline FString InstallRootDir() { return FPaths::ProjectDir() + InstallRoot; }
inline FString CompanionProjectDir() { return InstallRootDir() + CompanionProject; }
inline FString LocalManifest(const TCHAR* FileName) { return FPaths::ProjectDir() + Saved + ManifestFolder + FileName; }
}
