// The console launcher driven by the engine loop in this process.
#include "EngineLoop.h"
#include "Engine/World.h"
#include "LogCapture.h"
#include "Misc/ConfigCacheIni.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class LauncherLoopTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FTestProject::WriteFile(Project.Path("Config/DefaultEngine.ini"),
			"[/Script/EngineSettings.GameMapsSettings]\n"
			"GameInstanceClass=/Script/ConsoleLauncher.ConsoleLauncherGameInstance\n");
	}

	int32 PreInit(FEngineLoop& Loop, std::vector<std::string> Arguments)
	{
		Arguments.insert(Arguments.begin(), "corvessa");
		std::vector<char*> ArgV;
		for (std::string& Argument : Arguments)
		{
			ArgV.push_back(Argument.data());
		}
		return Loop.PreInit(static_cast<int32>(ArgV.size()), ArgV.data());
	}

	// Frames until the content asks to exit; false when it does not within a bound no healthy run nears.
	static bool RunUntilExitRequested(FEngineLoop& Loop)
	{
		for (int Frame = 0; Frame < 10000 && !IsEngineExitRequested(); ++Frame)
		{
			Loop.Tick();
			if (!IsEngineExitRequested())
			{
				Loop.WaitForNextFrame();
			}
		}
		return IsEngineExitRequested();
	}

	FTestProject Project;
	FLogCapture Log;
};
}

TEST_F(LauncherLoopTest, UpdateThatStopsUnfinishedEndsTheRunWithASummary)
{
	FEngineLoop Loop;
	ASSERT_EQ(PreInit(Loop, {}), 0);
	ASSERT_EQ(Loop.Init(), 0);
	ASSERT_NE(Loop.GetGameInstance(), nullptr);
	EXPECT_EQ(Loop.GetGameInstance()->GetClass()->GetName().ToStdString(), "ConsoleLauncherGameInstance");
	// The update starts on the first tick; with no downloader to be had the chain stops at once, with
	// nothing left in flight and the asset phase never reached.
	Loop.GetWorld()->SetRefuseActorSpawnsForTesting(true);

	testing::internal::CaptureStdout();
	const bool bEnded = RunUntilExitRequested(Loop);
	const std::string Out = testing::internal::GetCapturedStdout();
	Loop.Exit();

	EXPECT_TRUE(bEnded) << "the launcher must notice that nothing moves any more";
	EXPECT_NE(Out.find("Update stopped before it finished."), std::string::npos) << Out;
}
