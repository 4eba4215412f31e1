#include "ProcessTestSupport.h"
#include "TestProject.h"

#include <filesystem>
#include <functional>

namespace
{
namespace fs = std::filesystem;

constexpr DWORD QueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

std::u16string ImagePathOf(pid_t Pid)
{
	const HANDLE Process = OpenProcess(QueryAccess, FALSE, static_cast<DWORD>(Pid));
	if (!Process)
	{
		return u"<cannot be opened>";
	}
	WCHAR Path[MAX_PATH] = {};
	DWORD Size = MAX_PATH;
	const BOOL bQueried = QueryFullProcessImageNameW(Process, 0, Path, &Size);
	CloseHandle(Process);
	return bQueried ? std::u16string(Path) : u"<query failed>";
}
}

// A running program's file may be deleted or replaced under it (a reinstall does both); the process is still
// the one started from that path, under that name.
TEST(ReplacedImage, ProcessKeepsTheNameAndPathItWasStartedFrom)
{
	const struct
	{
		const char* Why;
		std::function<void(const std::string&)> Change;
	} Cases[] = {
		{"deleted", [](const std::string& Image) { fs::remove(Image); }},
		{"deleted with its folder", [](const std::string& Image) { fs::remove_all(fs::path(Image).parent_path()); }},
		{"replaced by a new file of the same name",
			[](const std::string& Image)
			{
				FTestProject::WriteFile(Image + ".new", "a newer program\n");
				fs::rename(Image + ".new", Image);
			}},
	};
	FTestProject Project;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		const auto Companion = StartCompanion(Project.Path("bin"));
		ASSERT_TRUE(Companion);
		const std::u16string StartedFrom(Companion->GetImagePath().begin(), Companion->GetImagePath().end());
		Case.Change(Companion->GetImagePath());

		const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
		const PROCESSENTRY32W* Entry = FindEntry(Entries, Companion->GetPid());
		ASSERT_NE(Entry, nullptr);
		EXPECT_EQ(std::u16string(Entry->szExeFile), u"Brannoch-Win64-Shipping.exe");
		EXPECT_EQ(ImagePathOf(Companion->GetPid()), StartedFrom);
	}
}

// Only the kernel's mark of a deleted file is taken off: a file whose own name ends in those words keeps it.
TEST(ReplacedImage, AFileNamedLikeTheMarkKeepsItsName)
{
	FTestProject Project;
	const auto Companion = StartCompanion(Project.Path("bin"), "none", "Brannoch (deleted)");
	ASSERT_TRUE(Companion);
	const std::vector<PROCESSENTRY32W> Entries = ReadSnapshot();
	const PROCESSENTRY32W* Entry = FindEntry(Entries, Companion->GetPid());
	ASSERT_NE(Entry, nullptr);
	EXPECT_EQ(std::u16string(Entry->szExeFile), u"Brannoch (deleted)");
	const std::string& Image = Companion->GetImagePath();
	EXPECT_EQ(ImagePathOf(Companion->GetPid()), std::u16string(Image.begin(), Image.end()));
}
