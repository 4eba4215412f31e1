#pragma once

#include "CoreMinimal.h"
#include "Drovik_FunctionTypes.h"
#include "Engine/GameInstance.h"

class ABackStage_Down_Asset;

// The game instance: holds all state of the update (queues, previous list, company ids, counters, phase
// and failure flags, base URL, stored package version), runs the three-phase update chain one download at
// a time, carries the user database across a reinstallation, controls the companion process, and raises
// the user interface's three events. Everything runs on the game thread.
class Ucorv_GameInstance : public UGameInstance
{
	DECLARE_CLASS(Ucorv_GameInstance, UGameInstance)

public:
	Ucorv_GameInstance();
	~Ucorv_GameInstance() override;

	void Init() override;
	void Shutdown() override;

	// Events: bodies come from the content's subclass; these raise them by name, synchronously, with the
	// values of the moment.
	void BP_Init();
	void BP_Refresh_Down_Loading_assets(const int32& AllNum, const int32& currentNum, const int32& current_company,
		const int32& All_company);
	void BP_Refresh_Down_Loading_program(const int32& AllNum, const int32& currentNum);

	// User database preservation.
	void G_Copy_User_info();
	void G_Move_User_info();

	// Company-asset phase.
	void G_Down_Load_Asset();
	void G_Down_Load_Asset_1(const bool& down_error);
	void G_Down_Load_Asset_Company(const int32& WebCompanyID, const ELocalDown_Asset_Type& Downtype, const bool& down_error);
	void G_Down_Load_Asset_Company_2(const int32& WebCompanyID, const ELocalDown_Asset_Type& Downtype, const bool& down_error);
	void G_Down_Load_Asset_Http(const int32& WebCompanyID, const ELocalDown_Asset_Type& Downtype, const bool& down_error);

	// Necessary-asset phase.
	void G_Down_Load_necessary_Asset();
	void G_Down_Load_necessary_Asset_1();
	void G_Down_Load_necessary_Asset_Http();

	// Program-package phase; G_Down_Load_program starts the whole update.
	void G_Down_Load_program();
	void G_Down_Load_program_1();
	void G_Down_Load_program_Http();
	void G_Down_Load_program_refresh(const TArray<FDownload_p_InfoSon>& input_path);

	// Companion process control.
	bool G_program_Detection();
	void G_program_Start();
	void G_program_Stop();
	bool G_program_Window_close();

	// The companion project folder and the install root, relative.
	FString G_Project_path();
	FString G_Project_path_3D();

	// Asset list comparison: the entries of WebDownInfos to fetch.
	void G_proofread_Asset_Down_info(const TArray<FDownLoadPaths>& LocalDownInfos, const TArray<FDownLoadPaths>& WebDownInfos,
		const int32& inputCompanyID, TArray<FDownLoadPaths>& OutDownInfos);

	TArray<FString> DownLoadUrl;          // URL queue of the running phase; element 0 is fetched next
	TArray<FString> Downsavepath;         // save paths, element for element beside DownLoadUrl
	TArray<FDownloadQueueInfo> Down_Company_Queue;
	bool Down_timer_out = false;          // the latest download failed while the free space was enough
	bool Down_space_no_enough = false;    // a download was refused by the free-space check; never cleared
	bool Down_install_error = false;      // this update could not put the install or the user database in order

private:
	// The downloader sends the part of a URL below the base URL as an object key.
	friend class ABackStage_Down_Asset;

	bool Down_test = false;               // chooses the test base URL in Init; nothing sets it
	FString G_Down_URL;                   // base URL of the download server
	TArray<FDownLoadPaths> G_Save_Local_Down_Datas; // previous local list of the necessary assets or of the company in hand
	TArray<ABackStage_Down_Asset*> DownloadActors_Save; // downloaders spawned in the running phase

public:
	int32 Down_Load_Num = -1;             // files queued in the running phase (or for the company in hand)
	int32 Down_Load_current_Num = -1;     // of those, files handled so far
	int32 Down_Load_Company = -1;         // companies of the asset phase
	int32 Down_Load_current_Company = -1; // 1-based number of the company in hand
	FString Corv_Version_Num;             // version_number of the locally stored package list
	TArray<int32> save_down_company;      // company ids still to handle; element 0 is in hand
	TArray<FDownQueueNum> Down_Queue_Num;
	bool Down_start = false;              // a phase has its list and is working through it
	bool Down_Load_Asset_isok = false;
	bool Down_Load_necessary_Asset_isok = false;
	bool Down_Load_program_isok = false;

private:
	// The bucket endpoint setting followed by a path part of the base URL.
	static FString BaseUrl(const TCHAR* PathPart);

	// Corv_Version_Num = the version the install holds (see corv_InstallState.h).
	void ReadStoredVersion();

	// The new-version road up to the first download: the user database saved whole, the marker, the copy
	// folder in place, the install root cleared. False, with a log line saying what failed, when any step
	// failed: the replacement then waits for a later run.
	bool StartReplacement();

	// Copies the companion user database out, skipping what is not a regular file: into the copy folder when
	// one stands (adding only what it lacks), otherwise into the folder a copy-out is made in. True when every
	// file was copied and flushed (or there was none); otherwise the copies made now are removed again.
	bool CopyUserDatabaseOut();

	// A file operation that the install or the user database needed failed: the run must not count as a
	// success, and the next one takes the work up again.
	void ReportInstallError(const TCHAR* Label, const FString& Message);

	// Spawns a downloader of the given type in this instance's world and records it in
	// DownloadActors_Save; null (and nothing recorded) when the world gives none.
	ABackStage_Down_Asset* SpawnDownloader(ELocalDown_Asset_Type Downtype);

	// Empties the queue pair and fills it from the selected entries of an asset list: entries without a
	// name or folder are skipped; an entry whose folder and name would lead the write out of the companion
	// project folder is refused with a log line under Label. With a non-empty WebInfoFolderUrl, an entry
	// whose name contains the web-info marker is fetched from that folder instead of the asset folders.
	void QueueAssetDownloads(const TArray<FDownLoadPaths>& Selected, const FString& WebInfoFolderUrl, const TCHAR* Label);

	// After a company: on to the next company id, or the end of the asset phase.
	void FinishCompany(const bool& down_error);

	// The program phase of this update is replacing the package: the files it fetches go into the cleared
	// install root.
	bool bReplacingPackage = false;
};
