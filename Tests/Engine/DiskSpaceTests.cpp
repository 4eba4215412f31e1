/*
 * Checks that a disk space query answers for the volume of a path, writes its outputs on success
 * alone, and can be replaced by a test override.
 */
#include "HAL/PlatformMisc.h"
#include "TestProject.h"

#include <gtest/gtest.h>

TEST(DiskSpaceTest, QueryGivesTheVolumeOfThePath)
{
	FTestProject Project;
	uint64 Total = 0;
	uint64 Free = 0;
	ASSERT_TRUE(FPlatformMisc::GetDiskTotalAndFreeSpace(FString(Project.ProjectDir()), Total, Free));
	EXPECT_GT(Total, 0u);
	EXPECT_LE(Free, Total);
}

TEST(DiskSpaceTest, FailedQueryLeavesTheOutputs)
{
	FTestProject Project;
	// Two distinct non-zero values reveal an output that was cleared, overwritten or swapped.
	uint64 Total = 11;
	uint64 Free = 22;
	EXPECT_FALSE(FPlatformMisc::GetDiskTotalAndFreeSpace(FString(Project.Path("missing/folder")), Total, Free));
	EXPECT_EQ(Total, 11u);
	EXPECT_EQ(Free, 22u);

	FPlatformMisc::OverrideDiskSpaceQuery([](const FString&, uint64& OutTotal, uint64& OutFree) {
		// The override fills both outputs and then reports failure, so the caller's variables keep
		// 11 and 22 only if the answer is held back until success is known.
		OutTotal = 1;
		OutFree = 1;
		return false;
	});
	EXPECT_FALSE(FPlatformMisc::GetDiskTotalAndFreeSpace(FString(Project.ProjectDir()), Total, Free));
	FPlatformMisc::OverrideDiskSpaceQuery(nullptr);
	EXPECT_EQ(Total, 11u) << "a failing query must not leak half an answer";
	EXPECT_EQ(Free, 22u);
}

TEST(DiskSpaceTest, OverrideReceivesTheFullPath)
{
	FTestProject Project;
	FString Asked;
	FPlatformMisc::OverrideDiskSpaceQuery([&](const FString& FullPath, uint64& OutTotal, uint64& OutFree) {
		Asked = FullPath;
		OutTotal = 100;
		OutFree = 40;
		return true;
	});
	uint64 Total = 0;
	uint64 Free = 0;
	// The path is relative, and the override must see it already resolved to the project folder.
	const bool bQueried = FPlatformMisc::GetDiskTotalAndFreeSpace(TEXT("../../../corvessa/"), Total, Free);
	FPlatformMisc::OverrideDiskSpaceQuery(nullptr);
	EXPECT_TRUE(bQueried);
	EXPECT_EQ(Asked.ToStdString(), Project.ProjectDir());
	EXPECT_EQ(Total, 100u);
	EXPECT_EQ(Free, 40u);
}
