/*
 * Sends lines through the logging macro and checks where they arrive: in an in-memory capture and
 * in the project's log file. It also checks that a category's verbosity holds back lower lines,
 * and that a launched program does not get the open log file.
 */
#include "HAL/PlatformProcess.h"
#include "LogCapture.h"
#include "Logging/LogMacros.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

TEST(LogTest, LinesReachCaptureAndProjectLogFile)
{
	FTestProject Project;
	FLogCapture Capture;
	UE_LOG(LogTemp, Log, TEXT("%s Corv:%s"), "Label", "----->>text");
	UE_LOG(LogTemp, Warning, TEXT("JsonReaders:: %s"), "missing");

	ASSERT_EQ(Capture.Lines().size(), 2u);
	EXPECT_EQ(Capture.Lines()[0].Message, "Label Corv:----->>text");
	EXPECT_EQ(Capture.Lines()[0].Verbosity, ELogVerbosity::Log);
	EXPECT_EQ(Capture.Lines()[1].Verbosity, ELogVerbosity::Warning);
	// In the file a Log line carries the category alone, while a Warning line names its verbosity
	// as well.
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("Saved/Logs/corvessa.log")),
		"LogTemp: Label Corv:----->>text\nLogTemp: Warning: JsonReaders:: missing\n");
}

TEST(LogTest, CategoryVerbositySuppressesLogLines)
{
	FTestProject Project;
	FLogCapture Capture;
	LogTemp.SetVerbosity(ELogVerbosity::Warning);
	UE_LOG(LogTemp, Log, TEXT("hidden"));
	UE_LOG(LogTemp, Warning, TEXT("shown"));
	// LogTemp is shared with other tests, so it is reset before the assertion, which may leave the
	// test.
	LogTemp.ResetToDefault();
	ASSERT_EQ(Capture.Messages(), std::vector<std::string>{"shown"});
}

TEST(LogTest, LaunchedProgramsDoNotInheritTheLogFile)
{
	FTestProject Project;
	UE_LOG(LogTemp, Log, TEXT("opens the log file"));
	uint32 Pid = 0;
	const FProcHandle Handle =
		FPlatformProcess::CreateProc(TEXT("/bin/sleep"), TEXT("30"), false, false, false, &Pid, 0, nullptr, nullptr);
	ASSERT_TRUE(Handle.IsValid());
	// The launch returns once the program's image has replaced the child, so its descriptors are final.
	std::vector<std::filesystem::path> Open;
	std::error_code Ignored;
	for (const auto& Entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Ignored))
	{
		Open.push_back(std::filesystem::read_symlink(Entry.path(), Ignored));
	}
	// The descriptors are read first, because their /proc entries vanish with the process.
	EndAndReap(static_cast<pid_t>(Pid));
	// Errors while listing are ignored, so without this check an unreadable folder would pass as
	// "log file not inherited".
	EXPECT_FALSE(Open.empty());
	EXPECT_EQ(std::count(Open.begin(), Open.end(), std::filesystem::path(Project.Path("Saved/Logs/corvessa.log"))), 0);
}
