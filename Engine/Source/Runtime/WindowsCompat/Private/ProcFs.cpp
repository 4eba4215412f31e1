#include "ProcFs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FFileDescriptor
{
public:
	explicit FFileDescriptor(const std::string& Path) : Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC)) {}
	~FFileDescriptor()
	{
		if (Fd >= 0)
		{
			::close(Fd);
		}
	}
	FFileDescriptor(const FFileDescriptor&) = delete;
	FFileDescriptor& operator=(const FFileDescriptor&) = delete;

	int Get() const { return Fd; }

private:
	int Fd;
};

// The whole file, or what could be read of it: a process that ends while its files are read leaves them
// failing with ESRCH.
std::string ReadProcFile(const std::string& Path)
{
	const FFileDescriptor File(Path);
	std::string Content;
	if (File.Get() < 0)
	{
		return Content;
	}
	char Buffer[4096];
	for (;;)
	{
		const ssize_t Count = ::read(File.Get(), Buffer, sizeof(Buffer));
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count <= 0)
		{
			return Content;
		}
		Content.append(Buffer, static_cast<std::size_t>(Count));
	}
}

std::string ProcPath(DWORD ProcessId, const char* Entry)
{
	return "/proc/" + std::to_string(ProcessId) + "/" + Entry;
}

// The kernel names the image of a program whose file was deleted or replaced while it runs by its old path
// with " (deleted)" after it. The process still runs what was started from that path, so that is the path;
// a file whose own name ends in those words is told apart by still being linked from a folder.
std::string WithoutDeletedMark(const std::string& Link, std::string Target)
{
	constexpr std::string_view Mark = " (deleted)";
	struct stat Image;
	if (Target.size() > Mark.size() && Target.ends_with(Mark) && ::stat(Link.c_str(), &Image) == 0 &&
		Image.st_nlink == 0)
	{
		Target.resize(Target.size() - Mark.size());
	}
	return Target;
}

template <typename T>
std::optional<T> ParseDecimal(const std::string& Text)
{
	T Value = 0;
	const char* End = Text.data() + Text.size();
	const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
	if (Error != std::errc() || Ptr != End || Text.empty())
	{
		return std::nullopt;
	}
	return Value;
}
}

std::vector<DWORD> FProcFs::ListProcessIds()
{
	std::vector<DWORD> Ids;
	std::error_code Error;
	for (std::filesystem::directory_iterator It("/proc", Error), End; !Error && It != End; It.increment(Error))
	{
		if (const std::optional<DWORD> Id = ParseDecimal<DWORD>(It->path().filename().string()))
		{
			Ids.push_back(*Id);
		}
	}
	std::sort(Ids.begin(), Ids.end());
	return Ids;
}

std::string FProcFs::ExecutablePath(DWORD ProcessId, bool& bOutDenied)
{
	bOutDenied = false;
	const std::string Link = ProcPath(ProcessId, "exe");
	std::string Target(256, '\0');
	for (;;)
	{
		const ssize_t Length = ::readlink(Link.c_str(), Target.data(), Target.size());
		if (Length < 0)
		{
			bOutDenied = errno == EACCES || errno == EPERM;
			return {};
		}
		if (static_cast<std::size_t>(Length) < Target.size())
		{
			Target.resize(static_cast<std::size_t>(Length));
			return WithoutDeletedMark(Link, std::move(Target));
		}
		// A full buffer may hide a longer target.
		Target.resize(Target.size() * 2);
	}
}

std::string FProcFs::ExecutablePath(DWORD ProcessId)
{
	bool bDenied = false;
	return ExecutablePath(ProcessId, bDenied);
}

std::optional<FProcFs::FStat> FProcFs::ReadStat(DWORD ProcessId)
{
	const std::string Line = ReadProcFile(ProcPath(ProcessId, "stat"));
	// The command name in parentheses may hold spaces and parentheses itself; the fields follow the last ")".
	const std::size_t NameStart = Line.find('(');
	const std::size_t NameEnd = Line.rfind(')');
	if (NameStart == std::string::npos || NameEnd == std::string::npos || NameEnd < NameStart)
	{
		return std::nullopt;
	}
	std::istringstream Fields(Line.substr(NameEnd + 1));
	std::vector<std::string> Values{std::istream_iterator<std::string>(Fields), std::istream_iterator<std::string>()};
	// Counted from the state field: the parent id is the 2nd value, the thread count the 18th, the start
	// time the 20th.
	constexpr std::size_t ParentIndex = 1;
	constexpr std::size_t ThreadsIndex = 17;
	constexpr std::size_t StartTimeIndex = 19;
	if (Values.size() <= StartTimeIndex)
	{
		return std::nullopt;
	}
	const std::optional<DWORD> Parent = ParseDecimal<DWORD>(Values[ParentIndex]);
	const std::optional<DWORD> Threads = ParseDecimal<DWORD>(Values[ThreadsIndex]);
	const std::optional<std::uint64_t> StartTime = ParseDecimal<std::uint64_t>(Values[StartTimeIndex]);
	if (!Parent || !Threads || !StartTime)
	{
		return std::nullopt;
	}
	return FStat{Line.substr(NameStart + 1, NameEnd - NameStart - 1), *Parent, *Threads, *StartTime};
}
