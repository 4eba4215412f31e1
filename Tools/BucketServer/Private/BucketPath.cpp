/*
 * Turns a raw request target into a file path under a root: decoding has to come first, so that
 * the later checks see a ".." or NUL that was written as "%XX".
 */
#include "BucketPath.h"

namespace corv::tools
{
namespace
{
int HexDigitValue(char Digit)
{
	if (Digit >= '0' && Digit <= '9')
	{
		return Digit - '0';
	}
	if (Digit >= 'A' && Digit <= 'F')
	{
		return Digit - 'A' + 10;
	}
	if (Digit >= 'a' && Digit <= 'f')
	{
		return Digit - 'a' + 10;
	}
	return -1;
}
} // namespace

std::optional<std::string> DecodeRequestPath(std::string_view Target)
{
	const std::string_view Path = Target.substr(0, Target.find('?'));
	std::string Decoded;
	Decoded.reserve(Path.size());
	for (std::size_t At = 0; At < Path.size(); ++At)
	{
		if (Path[At] == '+')
		{
			Decoded += ' ';
		}
		else if (Path[At] != '%')
		{
			Decoded += Path[At];
		}
		else
		{
			// A "%" with fewer than two characters after it gives -1 here, which also keeps the
			// next line from reading past the end.
			const int High = At + 2 < Path.size() ? HexDigitValue(Path[At + 1]) : -1;
			const int Low = High >= 0 ? HexDigitValue(Path[At + 2]) : -1;
			if (Low < 0)
			{
				return std::nullopt;
			}
			// "%2F" gives 2 * 16 + 15 = 47, the byte for "/".
			Decoded += static_cast<char>(High * 16 + Low);
			At += 2;
		}
	}
	return Decoded;
}

std::string_view BucketKey(std::string_view Path)
{
	if (!Path.empty() && Path.front() == '/')
	{
		Path.remove_prefix(1);
	}
	return Path;
}

std::optional<std::filesystem::path> ResolveBucketPath(const std::filesystem::path& Root, std::string_view RequestPath)
{
	if (RequestPath.empty() || RequestPath.front() != '/')
	{
		return std::nullopt;
	}
	const std::string_view Relative = BucketKey(RequestPath);
	// A second leading "/" would make the remainder absolute, and joining it would discard Root.
	// The explicit length 2 keeps the NUL in the search set.
	if (Relative.empty() || Relative.front() == '/' ||
		Relative.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
	{
		return std::nullopt;
	}
	std::size_t SegmentStart = 0;
	while (SegmentStart <= Relative.size())
	{
		std::size_t SegmentEnd = Relative.find('/', SegmentStart);
		if (SegmentEnd == std::string_view::npos)
		{
			SegmentEnd = Relative.size();
		}
		// Only a whole segment counts, so "a..b" passes.
		if (Relative.substr(SegmentStart, SegmentEnd - SegmentStart) == "..")
		{
			return std::nullopt;
		}
		SegmentStart = SegmentEnd + 1;
	}
	return Root / std::filesystem::path(Relative);
}

} // namespace corv::tools
