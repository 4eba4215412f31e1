/*
 * Checks the default text form of FDateTime and that Now follows the local clock unless a test
 * replaces it.
 */
#include "Misc/DateTime.h"

#include <ctime>
#include <gtest/gtest.h>

TEST(FDateTimeTest, DefaultTextIsZeroPaddedWithATwentyFourHourClock)
{
	struct FCase
	{
		FDateTime Time;
		const char* Text;
	};
	// The last row gives no time of day, which must default to midnight, and its three-digit year
	// is padded to four.
	const FCase Cases[] = {
		{FDateTime(2024, 3, 7, 9, 5, 1), "2024.03.07-09.05.01"},
		{FDateTime(2023, 12, 31, 23, 59, 59), "2023.12.31-23.59.59"},
		{FDateTime(2025, 1, 1, 0, 0, 0), "2025.01.01-00.00.00"},
		{FDateTime(987, 6, 5), "0987.06.05-00.00.00"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Time.ToString().ToStdString(), Case.Text);
	}
}

TEST(FDateTimeTest, NowIsTheLocalClockUnlessOverridden)
{
	FDateTime::OverrideNow([] { return FDateTime(2001, 2, 3, 4, 5, 6); });
	const FString Fixed = FDateTime::Now().ToString();
	// Passing null brings the real clock back, which the rest of the test relies on.
	FDateTime::OverrideNow(nullptr);
	EXPECT_EQ(Fixed.ToStdString(), "2001.02.03-04.05.06");

	// The second may change during the call, so the text may match the moment before or the one
	// after.
	const std::time_t Before = std::time(nullptr);
	const std::string Now = FDateTime::Now().ToString().ToStdString();
	const std::time_t After = std::time(nullptr);
	char Expected[2][32];
	for (int Index = 0; Index < 2; ++Index)
	{
		std::tm Local{};
		const std::time_t Moment = Index == 0 ? Before : After;
		::localtime_r(&Moment, &Local);
		std::strftime(Expected[Index], sizeof(Expected[Index]), "%Y.%m.%d-%H.%M.%S", &Local);
	}
	EXPECT_TRUE(Now == Expected[0] || Now == Expected[1]) << Now;
}
