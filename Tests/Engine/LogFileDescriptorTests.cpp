#include "Logging/LogMacros.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// The log file stays open for the whole run; no program started meanwhile may inherit it.
TEST(LogFileDescriptorTest, LogFileIsClosedOnExec)
{
	FTestProject Project;
	UE_LOG(LogTemp, Log, TEXT("opens the log file"));
	const std::string LogFile = Project.Path("Saved/Logs/corvessa.log");
	int Found = 0;
	for (const auto& [Fd, Target] : DescriptorsOf(::getpid()))
	{
		if (Target == LogFile)
		{
			++Found;
			EXPECT_NE(::fcntl(Fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << Fd;
		}
	}
	EXPECT_EQ(Found, 1);
}
