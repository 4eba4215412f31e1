/*
 * Tests three small helpers of the library: the time stamp, the integer sort and the prefixed log
 * line. The clock and the log category are shared by the whole program, so a test that changes one
 * puts it back before it checks the result.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "LogCapture.h"
#include "Misc/DateTime.h"

#include <gtest/gtest.h>

namespace
{
using Library = UDrovik_FunctionBPLibrary;
}

TEST(UtilityFunctionsTest, GetNowTimeIsFourteenDigitsOfTheLocalClock)
{
	struct FCase
	{
		FDateTime Time;
		const char* Text;
	};
	// Each part is padded with zeros to a fixed width: 7 March 2024, 9:05:01 gives 2024 03 07 09
	// 05 01 without the gaps.
	const FCase Cases[] = {
		{FDateTime(2024, 3, 7, 9, 5, 1), "20240307090501"},
		{FDateTime(2025, 1, 1, 0, 0, 0), "20250101000000"},
		{FDateTime(2023, 12, 31, 23, 59, 59), "20231231235959"},
	};
	for (const FCase& Case : Cases)
	{
		FDateTime::OverrideNow([&] { return Case.Time; });
		const FString Stamp = Library::GetNowTime();
		// The function set above refers to Case, so it is removed before this round of the loop
		// ends.
		FDateTime::OverrideNow(nullptr);
		EXPECT_EQ(Stamp.ToStdString(), Case.Text);
	}
	// With the real clock the value can't be known beforehand, so only its length and digits are
	// checked.
	const std::string Now = Library::GetNowTime().ToStdString();
	EXPECT_EQ(Now.size(), 14u);
	EXPECT_EQ(Now.find_first_not_of("0123456789"), std::string::npos) << Now;
}

TEST(UtilityFunctionsTest, IntSortCopiesAndSortsBothWays)
{
	// The two int32 limits would overflow a comparison made by subtracting, and the repeated 3
	// must come out twice.
	const TArray<int32> Input = {3, -1, 0, INT32_MAX, -20, 3, INT32_MIN};
	struct FCase
	{
		bool LargeToSmall;
		TArray<int32> Expected;
	};
	const FCase Cases[] = {
		{true, {INT32_MAX, 3, 3, 0, -1, -20, INT32_MIN}},
		{false, {INT32_MIN, -20, -1, 0, 3, 3, INT32_MAX}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Library::S_int_sort(Input, Case.LargeToSmall), Case.Expected) << "LargeToSmall " << Case.LargeToSmall;
	}
	EXPECT_EQ(Input, (TArray<int32>{3, -1, 0, INT32_MAX, -20, 3, INT32_MIN})) << "the input is unchanged";
	EXPECT_TRUE(Library::S_int_sort({}, true).IsEmpty());
}

TEST(UtilityFunctionsTest, PrintLogWritesThePrefixedLineAtLogLevel)
{
	struct FCase
	{
		const char* Input;
		const char* Line;
	};
	// The last text holds percent signs that must come through unchanged, so it can't be used as a
	// format string itself.
	const FCase Cases[] = {
		{"update started", "Corv::----->>>update started"},
		{"", "Corv::----->>>"},
		{"100% %s", "Corv::----->>>100% %s"},
	};
	for (const FCase& Case : Cases)
	{
		// A new capture for each case, so the count of one line covers this call alone.
		FLogCapture Capture;
		Library::Print_Log(FString(Case.Input));
		const std::vector<FLogCapture::FLine> Lines = Capture.Lines();
		ASSERT_EQ(Lines.size(), 1u) << Case.Input;
		EXPECT_EQ(Lines[0].Category, "LogTemp");
		EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Log);
		EXPECT_EQ(Lines[0].Message, Case.Line);
	}

	FLogCapture Capture;
	LogTemp.SetVerbosity(ELogVerbosity::Warning);
	Library::Print_Log(TEXT("hidden"));
	LogTemp.ResetToDefault();
	EXPECT_TRUE(Capture.Lines().empty()) << "a category that suppresses Log lines gets none";
}
