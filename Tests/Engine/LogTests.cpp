#include "LogCapture.h"
#include "Logging/LogMacros.h"
#include "TestProject.h"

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
	LogTemp.ResetToDefault();
	ASSERT_EQ(Capture.Messages(), std::vector<std::string>{"shown"});
}
