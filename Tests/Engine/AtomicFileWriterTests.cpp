/*
 * Checks that bytes given to an FAtomicFileWriter reach the target path through a successful
 * commit and in no other way. The tests put an earlier file in place, send pieces through Write,
 * and then compare the target, its folder and the temporary directory. A discard, a writer
 * destroyed without a commit, an unwritable target and a write that fails midway must each keep
 * the earlier content and leave no temporary file behind.
 */
#include "HAL/AtomicFileWriter.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

namespace
{
void Write(FAtomicFileWriter& Writer, std::string Bytes)
{
	Writer.Serialize(Bytes.data(), static_cast<int64>(Bytes.size()));
}

std::vector<std::string> TemporaryFiles()
{
	return FTestProject::Names(FTemporaryFileName::Directory().ToStdString());
}
}

TEST(FAtomicFileWriterTest, PiecesAppearAtTheTargetOnlyOnCommit)
{
	FTestProject Project;
	const std::string Target = Project.Path("Saved/a/b/f.bin");
	FTestProject::WriteFile(Target, "old");
	FAtomicFileWriter Writer{FString(Target)};
	Write(Writer, "new ");
	Write(Writer, "body");
	EXPECT_EQ(FTestProject::ReadFile(Target), "old") << "the earlier file stands until the commit";
	// The whole folder is listed, so a stray partial file under some other name would fail the
	// test too.
	EXPECT_EQ(FTestProject::Names(Project.Path("Saved/a/b")), std::vector<std::string>{"f.bin"})
		<< "the pieces never stand beside the target";
	EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{std::filesystem::path(*FTemporaryFileName::For(FString(Target))).filename()})
		<< "the pieces go to the target's temporary file";

	EXPECT_TRUE(Writer.Commit());
	EXPECT_EQ(FTestProject::ReadFile(Target), "new body");
	EXPECT_EQ(FTestProject::Names(Project.Path("Saved/a/b")), std::vector<std::string>{"f.bin"});
	EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
	EXPECT_FALSE(Writer.Commit()) << "committed once";
}

TEST(FAtomicFileWriterTest, DiscardedOrAbandonedWriterLeavesTheEarlierFile)
{
	FTestProject Project;
	const std::string Target = Project.Path("Saved/f.bin");
	FTestProject::WriteFile(Target, "old");
	{
		FAtomicFileWriter Discarded{FString(Target)};
		Write(Discarded, "lost");
		Discarded.Discard();
		EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
		EXPECT_FALSE(Discarded.Commit());
	}
	{
		// Nothing ends this writer but its destructor at the closing brace, so the checks after
		// the block see what the destructor left.
		FAtomicFileWriter Abandoned{FString(Target)};
		Write(Abandoned, "lost");
	}
	EXPECT_EQ(FTestProject::ReadFile(Target), "old");
	EXPECT_EQ(FTestProject::Names(Project.Path("Saved")), (std::vector<std::string>{"corvessa.tmp", "f.bin"}));
	EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST(FAtomicFileWriterTest, TargetThatCannotBeWrittenStartsInError)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/blocker"), "a file, not a folder");
	FTestProject::WriteFile(Project.Path("Saved/read-only.bin"), "kept");
	::chmod(Project.Path("Saved/read-only.bin").c_str(), 0444);
	// The first path has a plain file where its folder should be. The second is an existing file
	// without write permission; a POSIX rename asks for permission on the folder, not the file, so
	// the writer has to refuse it before replacing anything.
	for (const std::string& Target : {Project.Path("Saved/blocker/f.bin"), Project.Path("Saved/read-only.bin")})
	{
		FAtomicFileWriter Writer{FString(Target)};
		EXPECT_TRUE(Writer.IsError()) << Target;
		Write(Writer, "body");
		EXPECT_FALSE(Writer.Commit()) << Target;
	}
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("Saved/read-only.bin")), "kept");
	// No corvessa.tmp entry is expected here, unlike in the other tests: a refused target adds
	// nothing to Saved.
	EXPECT_EQ(FTestProject::Names(Project.Path("Saved")), (std::vector<std::string>{"blocker", "read-only.bin"}));
}

TEST(FAtomicFileWriterTest, WriteThatFailsMidWayLeavesTheEarlierFileAndNoTemporary)
{
	FTestProject Project;
	const std::string Target = Project.Path("Saved/f.bin");
	FTestProject::WriteFile(Target, "old");
	FAtomicFileWriter Writer{FString(Target)};
	Write(Writer, std::string(4096, 'a'));
	// A file may grow no further, as on a full disk: the next write fails.
	rlimit Previous{};
	::getrlimit(RLIMIT_FSIZE, &Previous);
	// The default action of SIGXFSZ ends the process; with the signal ignored, the oversized write
	// returns an error instead.
	const sighandler_t PreviousHandler = ::signal(SIGXFSZ, SIG_IGN);
	rlimit Small = Previous;
	// The two writes come to 4096 + 8192 = 12288 bytes, past the 8192 allowed. Lowering the soft
	// limit alone lets the process raise it again afterwards.
	Small.rlim_cur = 8192;
	ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
	Write(Writer, std::string(8192, 'b'));
	// The result is kept here and checked later, because the limit and the signal handler apply to
	// the whole process and are restored before any further expectation runs.
	const bool bError = Writer.IsError();
	::setrlimit(RLIMIT_FSIZE, &Previous);
	::signal(SIGXFSZ, PreviousHandler);

	EXPECT_TRUE(bError);
	EXPECT_FALSE(Writer.Commit());
	EXPECT_EQ(FTestProject::ReadFile(Target), "old");
	EXPECT_EQ(FTestProject::Names(Project.Path("Saved")), (std::vector<std::string>{"corvessa.tmp", "f.bin"}));
	EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}
