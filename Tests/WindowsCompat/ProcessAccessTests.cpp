/*
 * Checks what process handles permit: which access lets a handle terminate or query, which
 * processes can be opened, which handles can be closed, and what is seen across users. The usual
 * path is to start a companion program, open it by its process id, try a call and then look at the
 * companion for the real effect. The tests across users share a fixture that finds the other user
 * before their bodies run.
 */
#include "NobodyObserver.h"
#include "ProcessTestSupport.h"
#include "TestProject.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// Widens byte by byte, which is right only for ASCII: each byte of a longer UTF-8 character would
// become a wrong unit of its own.
std::u16string WideOf(const std::string& Ascii)
{
	return std::u16string(Ascii.begin(), Ascii.end());
}
}

TEST(ProcessAccess, TerminateEndsTheOpenedProcessOnlyWithTheRightToTerminate)
{
	FTestProject Project;
	const struct
	{
		DWORD Access;
		bool bEnds;
		const char* Why;
	} Cases[] = {
		{PROCESS_TERMINATE, true, "opened to terminate"},
		{QueryAccess, false, "opened only to query"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		const auto Companion = StartCompanion(Project.Path("bin"));
		ASSERT_TRUE(Companion);
		const HANDLE Process = OpenProcess(Case.Access, FALSE, static_cast<DWORD>(Companion->GetPid()));
		ASSERT_NE(Process, nullptr);
		EXPECT_EQ(TerminateProcess(Process, 0), Case.bEnds ? TRUE : FALSE);
		EXPECT_EQ(CloseHandle(Process), TRUE);
		// The companion's own state is checked besides the return value, so a call that reports
		// success without ending the process, or failure after ending it, is caught.
		EXPECT_TRUE(Case.bEnds ? Companion->WaitUntilKilled() : Companion->IsAlive());
	}
}

TEST(ProcessAccess, AnEndedProcessCannotBeOpened)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const DWORD Pid = static_cast<DWORD>(Companion->GetPid());
	::kill(Companion->GetPid(), SIGKILL);
	// kill returns before the process has ended, so the opens below have to wait for the end.
	ASSERT_TRUE(Companion->WaitUntilKilled());
	for (const DWORD Access : {PROCESS_TERMINATE, QueryAccess})
	{
		EXPECT_EQ(OpenProcess(Access, FALSE, Pid), nullptr) << "access " << Access;
		// Id 0 must be refused as well: to the kernel's kill, 0 means the caller's whole process
		// group.
		EXPECT_EQ(OpenProcess(Access, FALSE, 0), nullptr) << "access " << Access;
	}
}

TEST(ProcessAccess, ImageNameQueryGivesTheFullPathWhenItFits)
{
	FTestProject Project;
	// One short folder and one that makes the path longer than MAX_PATH characters.
	const std::string ShortFolder = Project.Path("bin");
	// The two folders and their slash take 241 characters. With another slash and the 27 of the
	// default file name that is 269, above the 260 of MAX_PATH even before the project's root is
	// counted.
	const std::string LongFolder = Project.Path(std::string(120, 'a') + "/" + std::string(120, 'b'));
	for (const std::string& Folder : {ShortFolder, LongFolder})
	{
		const auto Companion = StartCompanion(Folder);
		ASSERT_TRUE(Companion);
		const std::u16string Expected = WideOf(Companion->GetImagePath());
		const DWORD Length = static_cast<DWORD>(Expected.size());
		const HANDLE Process = OpenProcess(QueryAccess, FALSE, static_cast<DWORD>(Companion->GetPid()));
		ASSERT_NE(Process, nullptr);

		const struct
		{
			DWORD Size;
			// The size includes the terminating null: a path of 100 characters needs 101, so a
			// size of exactly Length is refused, and MAX_PATH holds at most 259.
			bool bFits;
		} Cases[] = {{Length + 1, true}, {Length, false}, {MAX_PATH, Length < MAX_PATH}};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE("path of " + std::to_string(Length) + " in a buffer of " + std::to_string(Case.Size));
			// The '#' filling exposes a missing terminator: c_str() would read on into it and the
			// comparison would fail.
			std::u16string Buffer(Length + 16, u'#');
			DWORD Size = Case.Size;
			const BOOL bResult = QueryFullProcessImageNameW(Process, 0, Buffer.data(), &Size);
			EXPECT_EQ(bResult, Case.bFits ? TRUE : FALSE);
			if (Case.bFits)
			{
				// On success Size changes from the room offered to the path's length without the
				// null.
				EXPECT_EQ(Size, Length);
				EXPECT_EQ(std::u16string(Buffer.c_str()), Expected);
			}
		}
		EXPECT_EQ(CloseHandle(Process), TRUE);

		const HANDLE TerminateOnly = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Companion->GetPid()));
		WCHAR Path[MAX_PATH] = {};
		DWORD Size = MAX_PATH;
		EXPECT_EQ(QueryFullProcessImageNameW(TerminateOnly, 0, Path, &Size), FALSE) << "needs the right to query";
		EXPECT_EQ(CloseHandle(TerminateOnly), TRUE);
	}
}

TEST(ProcessAccess, CloseHandleRefusesWhatIsNotAnOpenHandle)
{
	int NotAHandle = 0;
	EXPECT_EQ(CloseHandle(nullptr), FALSE);
	EXPECT_EQ(CloseHandle(INVALID_HANDLE_VALUE), FALSE);
	// This is a valid address that no open call gave out, so being non-null is not enough to be a
	// handle.
	EXPECT_EQ(CloseHandle(&NotAHandle), FALSE);

	// The handle is to the test's own process, so if it still worked after closing, the last call
	// would end the test run.
	const HANDLE Process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(::getpid()));
	ASSERT_NE(Process, nullptr);
	EXPECT_EQ(CloseHandle(Process), TRUE);
	EXPECT_EQ(CloseHandle(Process), FALSE) << "closed twice";
	EXPECT_EQ(TerminateProcess(Process, 0), FALSE) << "a closed handle ends nothing";
}

// Processes of another user. Arranging one needs root, to start a process under another user or to step
// down to one.
class OtherUserProcess : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FNobodyObserver::FindOrSkip(Nobody);
		// The test bodies dereference Nobody unchecked, so they may run only when it holds a
		// value.
		if (!Nobody)
		{
			return;
		}
		// The other user must be able to reach the copied program.
		std::filesystem::permissions(Project.Root(), std::filesystem::perms::owner_all |
			std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
			std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
	}

	FTestProject Project;
	std::optional<FNobodyObserver> Nobody;
};

TEST_F(OtherUserProcess, IsListedByTheFileNameOfItsExecutable)
{
	// The name has 27 bytes, more than the 15 the kernel keeps as a task name, so a full match
	// shows it was taken from the executable.
	const auto Companion =
		StartCompanion(Project.Path("bin"), "none", "Brannoch-Win64-Shipping.exe", Nobody->GetUser());
	ASSERT_TRUE(Companion);
	const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
	const PROCESSENTRY32W* Entry = FindEntry(Entries, Companion->GetPid());
	ASSERT_NE(Entry, nullptr);
	EXPECT_EQ(std::u16string(Entry->szExeFile), u"Brannoch-Win64-Shipping.exe");
}

// Seen from a user with fewer rights, who looks at our process, whose executable link it may not read and
// which it may not signal. It is listed under the kernel's name of its task (the executable's file name cut
// to 15 bytes) in brackets, which no executable's file name matches.
TEST_F(OtherUserProcess, IsListedButCannotBeOpenedByALesserUser)
{
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const DWORD Pid = static_cast<DWORD>(Companion->GetPid());

	// Run hands back one int, so each observation has its own bit: all three give 7, while 5 means
	// that opening to terminate was not refused.
	enum : int
	{
		Listed = 1,
		TerminateRefused = 2,
		QueryRefused = 4,
	};
	int Seen = 0;
	ASSERT_NO_FATAL_FAILURE(Nobody->Run(
		[Pid]
		{
			int Found = 0;
			const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
			const PROCESSENTRY32W* Entry = FindEntry(Entries, static_cast<pid_t>(Pid));
			// The cut after 15 bytes falls behind the second dash of Brannoch-Win64-Shipping.exe,
			// hence the dash before the bracket.
			if (Entry && std::u16string(Entry->szExeFile) == u"[Brannoch-Win64-]")
			{
				Found |= Listed;
			}
			if (OpenProcess(PROCESS_TERMINATE, FALSE, Pid) == nullptr)
			{
				Found |= TerminateRefused;
			}
			if (OpenProcess(QueryAccess, FALSE, Pid) == nullptr)
			{
				Found |= QueryRefused;
			}
			return Found;
		},
		Seen));
	EXPECT_TRUE(Seen & Listed) << "not listed under its task name";
	EXPECT_TRUE(Seen & TerminateRefused);
	EXPECT_TRUE(Seen & QueryRefused);
	EXPECT_TRUE(Companion->IsAlive());
}
