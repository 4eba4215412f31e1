// The launcher's view on a terminal.
#include "StagedLauncherTest.h"

#include <sstream>

TEST_F(FStagedLauncherTest, OnATerminalBarsRedrawInPlaceAndTheSummaryIsReadable)
{
	const FLauncherRun Result = RunOnTerminal();
	ASSERT_EQ(Result.ExitStatus, 0) << Result.Out;

	// The terminal turns each "\n" into "\r\n"; a "\r" that no "\n" follows moves back over the line.
	size_t Redraws = 0;
	for (size_t At = Result.Out.find('\r'); At != std::string::npos; At = Result.Out.find('\r', At + 1))
	{
		Redraws += At + 1 < Result.Out.size() && Result.Out[At + 1] != '\n';
	}
	EXPECT_GE(Redraws, 5u) << "every file of the program package redraws its bar:\n" << Result.Out;
	EXPECT_NE(Result.Out.find("\x1b[K"), std::string::npos) << "a redrawn line erases what the last drawing left";

	// The last drawing of each bar stays; the summary after it is made of whole lines.
	EXPECT_NE(Result.Out.find("Program files       [############################]      5/5\x1b[K\r\n"), std::string::npos)
		<< Result.Out;
	const size_t Summary = Result.Out.find("Update finished.\r\n");
	ASSERT_NE(Summary, std::string::npos) << Result.Out;
	std::istringstream Lines(Result.Out.substr(Summary));
	std::string Line;
	int Count = 0;
	while (std::getline(Lines, Line))
	{
		EXPECT_TRUE(Line.empty() || Line.back() == '\r') << "summary line cut: " << Line;
		EXPECT_EQ(Line.find_first_of("\x1b"), std::string::npos) << Line;
		EXPECT_EQ(Line.find('\r'), Line.empty() ? std::string::npos : Line.size() - 1) << Line;
		Count += !Line.empty();
	}
	EXPECT_EQ(Count, 6) << Result.Out.substr(Summary);
}
