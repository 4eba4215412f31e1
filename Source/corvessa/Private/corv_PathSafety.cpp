#include "corv_PathSafety.h"

namespace CorvPathSafety
{
namespace
{
bool IsAsciiLetter(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z');
}
}

bool IsRootedPath(const FString& Path)
{
	const std::string_view Text = Path.View();
	return (!Text.empty() && Text.front() == '/') || (Text.size() >= 2 && IsAsciiLetter(Text[0]) && Text[1] == ':');
}

FString Printable(const FString& Text)
{
	std::string Shown;
	for (char Character : Text.View())
	{
		if (Character == '\0')
		{
			Shown += "\\0";
		}
		else
		{
			Shown += Character;
		}
	}
	return FString(std::move(Shown));
}

bool IsContainedRelativePath(const FString& Path)
{
	const std::string_view Text = Path.View();
	if (Text.find('\\') != std::string_view::npos || Text.find('\0') != std::string_view::npos || IsRootedPath(Path))
	{
		return false;
	}

	// Walk the segments, keeping how deep below the start the path stands; "." and empty segments stay.
	int32 Depth = 0;
	std::size_t SegmentStart = 0;
	while (SegmentStart <= Text.size())
	{
		std::size_t SegmentEnd = Text.find('/', SegmentStart);
		if (SegmentEnd == std::string_view::npos)
		{
			SegmentEnd = Text.size();
		}
		const std::string_view Segment = Text.substr(SegmentStart, SegmentEnd - SegmentStart);
		if (Segment == "..")
		{
			if (--Depth < 0)
			{
				return false;
			}
		}
		else if (!Segment.empty() && Segment != ".")
		{
			++Depth;
		}
		SegmentStart = SegmentEnd + 1;
	}
	return true;
}
}
