#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "UObject/Enum.h"

// What one download fetches, and so which step of the update chain follows when it ends. Stored in one
// byte wherever it is a field or a parameter.
enum ELocalDown_Asset_Type : uint8
{
	Down_program_Json = 0,    // the program package list package_down.json
	Down_program = 1,         // one program file
	Down_Necessary_Json = 2,  // the necessary-asset list DownLoadInfos.json
	Down_Necessary_Asset = 3, // one necessary asset
	Down_Asset_Json = 4,      // the company list DownCompanyInfos.json
	Down_Asset_company = 5,   // one company's asset list DownLoadCompanyInfos.json
	Down_Asset = 6,           // one company asset
};

// One entry of an asset list (the necessary-asset list and each company's list); also usable as the row
// type of a data table.
struct FDownLoadPaths : public FTableRowBase
{
	DECLARE_STRUCT(FDownLoadPaths)

	~FDownLoadPaths() override = default;

	FString SelfName;                  // file name, on disk and on the server
	FString DownPath;                  // folder below the companion project folder, and below "asset/" on the server
	int32 Company_ID = -1;             // company the entry belongs to
	FString Asset_version = TEXT("1.1.001"); // version of the file, compared as text
};

// One entry of the program package list.
struct FDownload_p_InfoSon
{
	DECLARE_STRUCT(FDownload_p_InfoSon)

	FString Down_Url;       // path below "program/" on the server
	FString Down_save_path; // path below the install root
};

struct FDownQueueNum
{
	DECLARE_STRUCT(FDownQueueNum)

	int32 DownID = 0;
	int32 Down_Load_current_Num = 0;
	int32 Down_Load_Num = 0;
};

struct FDownloadQueueInfoSon
{
	DECLARE_STRUCT(FDownloadQueueInfoSon)

	TArray<FString> DownLoadUrl;
	TArray<FString> Downsavepath;
};

struct FDownloadQueueInfo
{
	DECLARE_STRUCT(FDownloadQueueInfo)

	int32 DownID = 0;
	FDownloadQueueInfoSon DownInfo;
};

struct FDownLoadPathTarray
{
	DECLARE_STRUCT(FDownLoadPathTarray)

	TArray<FDownLoadPaths> infos;
};
