/*
 * Checks process snapshots: the binary layout of an entry, the names and parents listed, that the
 * list is fixed when taken, and how reads treat wrong sizes, wrong handles and the end of the
 * list. Companion programs serve as processes whose id, name and parent are known. The contract
 * test calls the read functions directly; the others that read a list use ReadSnapshot and
 * FindEntry.
 */
#include "ProcessTestSupport.h"
#include "TestProject.h"

#include <cstddef>
#include <unistd.h>

TEST(ProcessEntryLayout, MatchesTheWide64BitEntry)
{
	// The name starts at 44 and its 260 two-byte characters take 520, which makes 564; the 8-byte
	// alignment of the heap id rounds that up to 568.
	EXPECT_EQ(sizeof(PROCESSENTRY32W), 568u);
	// Three 4-byte fields end at 12, and alignment moves the 8-byte heap id to 16.
	EXPECT_EQ(offsetof(PROCESSENTRY32W, th32DefaultHeapID), 16u);
	EXPECT_EQ(offsetof(PROCESSENTRY32W, th32ParentProcessID), 32u);
	EXPECT_EQ(offsetof(PROCESSENTRY32W, szExeFile), 44u);
}

TEST(ProcessSnapshot, ListsAChildByTheFileNameOfItsExecutable)
{
	const struct
	{
		// ImageName is UTF-8 and Expected UTF-16. In the last case C3 A4 becomes one unit and the
		// four bytes of the emoji a surrogate pair, so widening byte by byte would fail; the
		// second case shows that letter case is kept.
		const char* ImageName;
		const char16_t* Expected;
	} Cases[] = {
		{"Brannoch-Win64-Shipping.exe", u"Brannoch-Win64-Shipping.exe"},
		{"bRANNOCH-win64-SHIPPING.EXE", u"bRANNOCH-win64-SHIPPING.EXE"},
		{"Br\xC3\xA4nnoch \xF0\x9F\x9A\x80.exe", u"Br\u00E4nnoch \U0001F680.exe"},
	};
	FTestProject Project;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.ImageName);
		const auto Companion = StartCompanion(Project.Path("bin"), "none", Case.ImageName);
		ASSERT_TRUE(Companion);
		const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
		const PROCESSENTRY32W* Entry = FindEntry(Entries, Companion->GetPid());
		ASSERT_NE(Entry, nullptr);
		EXPECT_EQ(std::u16string(Entry->szExeFile), Case.Expected);
		EXPECT_EQ(Entry->th32ParentProcessID, static_cast<DWORD>(::getpid()));
		EXPECT_GE(Entry->cntThreads, 1u);
		EXPECT_EQ(Entry->dwSize, sizeof(PROCESSENTRY32W));
	}
}

TEST(ProcessSnapshot, HoldsTheProcessesOfTheMomentItWasTaken)
{
	FTestProject Project;
	const auto Before = StartCompanion(Project.Path("a"));
	ASSERT_TRUE(Before);
	// One companion starts before this point and is killed after it, the other starts after it, so
	// the snapshot and the present differ in both directions.
	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	ASSERT_NE(Snapshot, INVALID_HANDLE_VALUE);
	const auto After = StartCompanion(Project.Path("b"));
	ASSERT_TRUE(After);
	::kill(Before->GetPid(), SIGKILL);
	ASSERT_TRUE(Before->WaitUntilKilled());

	const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot(Snapshot);
	EXPECT_NE(FindEntry(Entries, Before->GetPid()), nullptr);
	EXPECT_EQ(FindEntry(Entries, After->GetPid()), nullptr);
	// ReadSnapshot leaves a handle it was given open, so the test closes it.
	EXPECT_EQ(CloseHandle(Snapshot), TRUE);

	const std::vector<PROCESSENTRY32W> Fresh = ReadSnapshot();
	EXPECT_EQ(FindEntry(Fresh, Before->GetPid()), nullptr);
	EXPECT_NE(FindEntry(Fresh, After->GetPid()), nullptr);
}

TEST(ProcessSnapshot, EveryEntryNamesAnExecutable)
{
	const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
	ASSERT_NE(FindEntry(Entries, ::getpid()), nullptr);
	for (const PROCESSENTRY32W& Entry : Entries)
	{
		EXPECT_NE(Entry.szExeFile[0], u'\0') << "process " << Entry.th32ProcessID;
	}
}

TEST(ProcessSnapshot, ReadsKeepToTheEntryContract)
{
	EXPECT_EQ(CreateToolhelp32Snapshot(0x8 /* modules, not offered */, 0), INVALID_HANDLE_VALUE);

	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	ASSERT_NE(Snapshot, INVALID_HANDLE_VALUE);
	PROCESSENTRY32W Entry{};
	// dwSize tells the call how much room the caller has, so it must be set before the first read;
	// here it is 8 bytes short.
	Entry.dwSize = sizeof(Entry) - 8;
	EXPECT_EQ(Process32FirstW(Snapshot, &Entry), FALSE) << "an entry too small for the record";
	EXPECT_EQ(Process32FirstW(Snapshot, nullptr), FALSE);

	Entry.dwSize = sizeof(Entry);
	ASSERT_EQ(Process32FirstW(Snapshot, &Entry), TRUE);
	// Kept apart because the walk to the end reuses Entry for its reads.
	const DWORD FirstId = Entry.th32ProcessID;
	while (Process32NextW(Snapshot, &Entry))
	{
	}
	EXPECT_EQ(Process32NextW(Snapshot, &Entry), FALSE) << "past the end stays at the end";
	ASSERT_EQ(Process32FirstW(Snapshot, &Entry), TRUE) << "the first read starts over";
	EXPECT_EQ(Entry.th32ProcessID, FirstId);

	// This handle is open and valid, so the refusal has to come from its kind.
	const HANDLE Process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(::getpid()));
	ASSERT_NE(Process, nullptr);
	EXPECT_EQ(Process32FirstW(Process, &Entry), FALSE) << "a process handle is no snapshot";
	EXPECT_EQ(CloseHandle(Process), TRUE);

	EXPECT_EQ(CloseHandle(Snapshot), TRUE);
	EXPECT_EQ(Process32FirstW(Snapshot, &Entry), FALSE) << "a closed snapshot";
	EXPECT_EQ(Process32FirstW(INVALID_HANDLE_VALUE, &Entry), FALSE);
}
