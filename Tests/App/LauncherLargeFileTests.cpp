// The staged launcher fetching a file far larger than any buffer: the file arrives whole while the
// launcher's memory stays far below the file's size.
#include "StagedLauncherTest.h"

#include <fstream>

namespace
{
constexpr size_t ChunkBytes = size_t(1) << 20;

// Chunk Index of the test's file, into a buffer of ChunkBytes: each chunk differs, so a lost, doubled or
// misplaced chunk shows.
void FillChunk(size_t Index, std::string& OutBytes)
{
	OutBytes.assign(ChunkBytes, static_cast<char>('a' + Index % 26));
	const std::string Tag = std::to_string(Index) + "/";
	OutBytes.replace(0, Tag.size(), Tag);
}
}

TEST_F(FStagedLauncherTest, LargeFileArrivesWholeWithoutBeingHeldInMemory)
{
	constexpr size_t Chunks = 160;
	constexpr long PeakLimitKiB = 64 * 1024;
	const std::string Pak = "Wexmoor/Brannoch/Content/Paks/Brannoch-Windows.pak";
	std::string Expected;
	{
		std::ofstream Out(BucketFile(BucketPath("program/" + Pak)), std::ios::binary | std::ios::trunc);
		for (size_t Index = 0; Index < Chunks; ++Index)
		{
			FillChunk(Index, Expected);
			Out << Expected;
		}
	}

	// A child spawned straight from this process would have this process's own peak counted into its figure
	// (a vfork'd child execs out of the parent's memory), so whatever ran before in this process would show.
	// GNU time, itself a small fresh process, forks the launcher and reports the launcher's peak alone.
	const std::string PeakFile = Project.Root() + "peak-kib";
	const FLauncherRun Result = RunProcess("/usr/bin/time", {"-f", "%M", "-o", PeakFile, Executable(), EndpointOption(Server.Port())});
	ASSERT_EQ(Result.ExitStatus, 0) << Result.Out << Result.Err;
	const long PeakKiB = std::stol(FTestProject::ReadFile(PeakFile));
	EXPECT_LT(PeakKiB, PeakLimitKiB) << "peak resident memory of the launcher, KiB";

	std::ifstream In(ProjectFile("Saved/project/" + Pak), std::ios::binary);
	std::string Read(ChunkBytes, '\0');
	for (size_t Index = 0; Index < Chunks; ++Index)
	{
		ASSERT_TRUE(In.read(Read.data(), static_cast<std::streamsize>(ChunkBytes))) << "short at chunk " << Index;
		FillChunk(Index, Expected);
		ASSERT_TRUE(Read == Expected) << "chunk " << Index << " differs";
	}
	EXPECT_EQ(In.peek(), std::ifstream::traits_type::eof()) << "longer than the bucket's file";
}
