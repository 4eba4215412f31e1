#include "BucketPath.h"

namespace corv::tools
{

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
		if (Relative.substr(SegmentStart, SegmentEnd - SegmentStart) == "..")
		{
			return std::nullopt;
		}
		SegmentStart = SegmentEnd + 1;
	}
	return Root / std::filesystem::path(Relative);
}

} // namespace corv::tools
