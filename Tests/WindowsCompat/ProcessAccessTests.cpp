#include "ProcessTestSupport.h"
#include "TestProject.h"

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

std::u16string WideOf(const std::string& Ascii)
{
	return std::u16string(Ascii.begin(), Ascii.end());
}
}

TEST(ProcessAccess, TerminateEndsTheOpenedProcess)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const HANDLE Process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Companion->GetPid()));
	ASSERT_NE(Process, nullptr);
	EXPECT_EQ(TerminateProcess(Process, 0), TRUE);
	EXPECT_EQ(CloseHandle(Process), TRUE);
	EXPECT_TRUE(Companion->WaitUntilKilled());
}

TEST(ProcessAccess, TerminateNeedsTheRightToTerminate)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const HANDLE Process = OpenProcess(QueryAccess, FALSE, static_cast<DWORD>(Companion->GetPid()));
	ASSERT_NE(Process, nullptr);
	EXPECT_EQ(TerminateProcess(Process, 0), FALSE);
	EXPECT_EQ(CloseHandle(Process), TRUE);
	EXPECT_TRUE(Companion->IsAlive());
}

TEST(ProcessAccess, AnEndedProcessCannotBeOpened)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const DWORD Pid = static_cast<DWORD>(Companion->GetPid());
	::kill(Companion->GetPid(), SIGKILL);
	ASSERT_TRUE(Companion->WaitUntilKilled());
	for (const DWORD Access : {PROCESS_TERMINATE, QueryAccess})
	{
		EXPECT_EQ(OpenProcess(Access, FALSE, Pid), nullptr) << "access " << Access;
		EXPECT_EQ(OpenProcess(Access, FALSE, 0), nullptr) << "access " << Access;
	}
}

TEST(ProcessAccess, ImageNameQueryGivesTheFullPathWhenItFits)
{
	FTestProject Project;
	// One short folder and one that makes the path longer than MAX_PATH characters.
	const std::string ShortFolder = Project.Path("bin");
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
			bool bFits;
		} Cases[] = {{Length + 1, true}, {Length, false}, {MAX_PATH, Length < MAX_PATH}};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE("path of " + std::to_string(Length) + " in a buffer of " + std::to_string(Case.Size));
			std::u16string Buffer(Length + 16, u'#');
			DWORD Size = Case.Size;
			const BOOL bResult = QueryFullProcessImageNameW(Process, 0, Buffer.data(), &Size);
			EXPECT_EQ(bResult, Case.bFits ? TRUE : FALSE);
			if (Case.bFits)
			{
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
	EXPECT_EQ(CloseHandle(&NotAHandle), FALSE);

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
		if (::geteuid() != 0)
		{
			GTEST_SKIP() << "needs root to run a process under another user";
		}
		const passwd* Nobody = ::getpwnam("nobody");
		if (!Nobody)
		{
			GTEST_SKIP() << "there is no user 'nobody' to run a process under";
		}
		NobodyUser = Nobody->pw_uid;
		NobodyGroup = Nobody->pw_gid;
		// The other user must be able to reach the copied program.
		std::filesystem::permissions(Project.Root(), std::filesystem::perms::owner_all |
			std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
			std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
	}

	FTestProject Project;
	uid_t NobodyUser = 0;
	gid_t NobodyGroup = 0;
};

TEST_F(OtherUserProcess, IsListedByTheFileNameOfItsExecutable)
{
	const auto Companion = StartCompanion(Project.Path("bin"), "none", "Brannoch-Win64-Shipping.exe", NobodyUser);
	ASSERT_TRUE(Companion);
	const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
	const PROCESSENTRY32W* Entry = FindEntry(Entries, Companion->GetPid());
	ASSERT_NE(Entry, nullptr);
	EXPECT_EQ(std::u16string(Entry->szExeFile), u"Brannoch-Win64-Shipping.exe");
}

// Seen from a user with fewer rights: a child steps down to "nobody" and looks at our process, whose
// executable link it may not read and which it may not signal.
TEST_F(OtherUserProcess, IsListedButCannotBeOpenedByALesserUser)
{
	const auto Companion = StartCompanion(Project.Path("bin"));
	ASSERT_TRUE(Companion);
	const DWORD Pid = static_cast<DWORD>(Companion->GetPid());

	enum : int
	{
		Listed = 1,
		TerminateRefused = 2,
		QueryRefused = 4,
		SteppedDown = 8,
	};
	const pid_t Observer = ::fork();
	ASSERT_GE(Observer, 0);
	if (Observer == 0)
	{
		if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0)
		{
			::_exit(0);
		}
		int Seen = SteppedDown;
		const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
		const PROCESSENTRY32W* Entry = FindEntry(Entries, static_cast<pid_t>(Pid));
		if (Entry && std::u16string(Entry->szExeFile) == u"Brannoch-Win64-Shipping.exe")
		{
			Seen |= Listed;
		}
		if (OpenProcess(PROCESS_TERMINATE, FALSE, Pid) == nullptr)
		{
			Seen |= TerminateRefused;
		}
		if (OpenProcess(QueryAccess, FALSE, Pid) == nullptr)
		{
			Seen |= QueryRefused;
		}
		::_exit(Seen);
	}
	int Status = 0;
	ASSERT_EQ(::waitpid(Observer, &Status, 0), Observer);
	ASSERT_TRUE(WIFEXITED(Status));
	const int Seen = WEXITSTATUS(Status);
	ASSERT_TRUE(Seen & SteppedDown) << "the observer could not become 'nobody'";
	EXPECT_TRUE(Seen & Listed) << "listed by the first word of its command line";
	EXPECT_TRUE(Seen & TerminateRefused);
	EXPECT_TRUE(Seen & QueryRefused);
	EXPECT_TRUE(Companion->IsAlive());
}
