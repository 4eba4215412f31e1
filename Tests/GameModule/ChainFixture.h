#pragma once

#include "BucketServer.h"
#include "LogCapture.h"
#include "TestProject.h"
#include "corv_GameInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class UWorld;
class FChainTest;

// A content subclass of the game instance whose three events record what they were handed into the
// fixture that made it.
class UTestGameInstance : public Ucorv_GameInstance
{
	DECLARE_CLASS(UTestGameInstance, Ucorv_GameInstance)

public:
	void OnInit();
	void OnProgram(const int32& AllNum, const int32& currentNum);
	void OnAssets(const int32& AllNum, const int32& currentNum, const int32& current_company, const int32& All_company);

	FChainTest* Recorder = nullptr;
};

// The update chain against a loopback bucket server, in a temporary staged project: the server serves
// Root()/bucket/, the game instance's bucket endpoint points at it, so the base URL is the server's
// "Wexmoor/Windows/". Tests stage the bucket with ServerFile, start the game instance, call a chain step
// and pump with RunChain.
class FChainTest : public ::testing::Test
{
protected:
	FChainTest();
	~FChainTest() override;
	void SetUp() override;
	void TearDown() override;

	FTestProject Project;
	FLogCapture Log;

	std::string BucketDir() const { return Project.Root() + "bucket/"; }
	corv::tools::BucketServer Server;

	// Writes a file below bucket/Wexmoor/Windows/, the base URL's folder.
	void ServerFile(const std::string& PathBelowBase, const std::string& Bytes);
	// The server's URL of a path below the base URL, and the bucket path the server records for it.
	std::string BaseUrl(const std::string& PathBelowBase = "") const;
	static std::string BucketPath(const std::string& PathBelowBase);

	UWorld* World = nullptr;
	UTestGameInstance* GI = nullptr;
	std::vector<std::vector<int32>> ProgramEvents;
	std::vector<std::vector<int32>> AssetEvents;
	int InitEvents = 0;

	// Points the bucket endpoint at the server, makes the game instance in the playing world, runs Init.
	void StartGameInstance();
	// Makes the world refuse every spawn once Count requests have been sent (0: from the start), as if the
	// run ended there.
	void RefuseSpawnsAfterRequests(int Count);

	// Runs the game thread's posted work and world ticks until no downloader is alive and no timer waits;
	// a chain still running after MaxSeconds fails the test.
	void RunChain(double MaxSeconds = 20);
	// The same for another world.
	static void RunWorld(UWorld* Target, double MaxSeconds = 20);
	// Downloaders alive in a world (the fixture's by default).
	int32 AliveDownloaders() const { return AliveDownloaders(World); }
	static int32 AliveDownloaders(const UWorld* Target);
	// Snapshot of the failure flags at each program-event row, so a test can see them at the moment the
	// downloader reported a file.
	struct FFlags
	{
		bool bTimerOut;
		bool bSpaceNotEnough;
		bool operator==(const FFlags&) const = default;
	};
	std::vector<FFlags> FlagsAtProgramEvents;

	std::string LocalFile(const std::string& RelativeToProject) const { return Project.Path(RelativeToProject); }

	// Text of a program package list with the given version and (Down_Url, Down_save_path) entries.
	static std::string PackageList(const std::string& Version, const std::vector<std::pair<std::string, std::string>>& Entries);

private:
	friend class UTestGameInstance;
};
