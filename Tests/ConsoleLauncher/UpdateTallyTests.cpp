#include "UpdateTally.h"

#include <gtest/gtest.h>

// The failure flags as each file's event finds them: a success clears Down_timer_out, so the flag at an
// event tells about that file; Down_space_no_enough stays set once raised, so only its first file counts.
TEST(UpdateTallyTest, CountsFailedFilesFromTheFlagsAtTheirEvents)
{
	FUpdateTally Tally;
	Tally.RecordProgramFile(4, 1, false, false);
	Tally.RecordProgramFile(4, 2, true, false);
	Tally.RecordProgramFile(4, 3, false, false);
	Tally.RecordProgramFile(4, 4, false, true);
	Tally.RecordNecessaryAsset(2, 1, false, true);
	Tally.RecordNecessaryAsset(2, 2, true, true);

	EXPECT_EQ(Tally.Program().Handled, 4);
	EXPECT_EQ(Tally.Program().Queued, 4);
	EXPECT_EQ(Tally.Program().Failed, 2) << "the timed-out file and the first refused one";
	EXPECT_EQ(Tally.Necessary().Failed, 1) << "a lasting space flag is not a new failure; a time-out is";
	EXPECT_TRUE(Tally.SawTimeOut());
	EXPECT_TRUE(Tally.SawSpaceNotEnough());
}

TEST(UpdateTallyTest, KeepsEachCompanyApartAndAFailureSeenOnlyAtTheEnd)
{
	FUpdateTally Tally;
	Tally.RecordCompanyAsset(1, 3, 2, 1, false, false);
	Tally.RecordCompanyAsset(1, 3, 2, 2, false, false);
	Tally.RecordCompanyAsset(3, 3, 1, 1, true, false);
	ASSERT_EQ(Tally.Companies().Num(), 3);
	EXPECT_EQ(Tally.Companies()[1].Queued, 0) << "a company that queued nothing";
	const FPhaseTally Total = Tally.CompanyTotal();
	EXPECT_EQ(Total.Handled, 3);
	EXPECT_EQ(Total.Queued, 3);
	EXPECT_EQ(Total.Failed, 1);

	FUpdateTally ListOnly;
	EXPECT_FALSE(ListOnly.SawFailure());
	ListOnly.RecordFlags(true, false);
	EXPECT_TRUE(ListOnly.SawFailure()) << "a list download that failed last, with no file after it";
}
