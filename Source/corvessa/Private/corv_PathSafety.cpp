#include "corv_PathSafety.h"

#include "Misc/Paths.h"
#include "corv_Layout.h"

#include <string>
#include <vector>

namespace CorvPathSafety
{
namespace
{
// Applies the segments of a "/"-separated path to a stack of folder names, as the file system resolves
// them: "." and empty segments stay where they are, ".." goes up one (never above the root).
void Walk(std::string_view Path, std::vector<std::string_view>& Segments)
{
	std::size_t Start = 0;
	while (Start <= Path.size())
	{
		std::size_t End = Path.find('/', Start);
		if (End == std::string_view::npos)
		{
			End = Path.size();
		}
		const std::string_view Segment = Path.substr(Start, End - Start);
		if (Segment == "..")
		{
			if (!Segments.empty())
			{
				Segments.pop_back();
			}
		}
		else if (!Segment.empty() && Segment != ".")
		{
			Segments.push_back(Segment);
		}
		Start = End + 1;
	}
}

FString FullInstallRoot()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::InstallRootDir());
}

FString FullCompanionProjectDir()
{
	return FPaths::ConvertRelativePathToFull(CorvLayout::CompanionProjectDir());
}
}

FString WithSlashes(const FString& Path)
{
	return Path.Replace(TEXT("\\"), TEXT("/"));
}

bool LandsInside(const FString& Folder, const FString& Path)
{
	if (Path.View().find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
	{
		return false;
	}
	std::vector<std::string_view> FolderSegments;
	Walk(Folder.View(), FolderSegments);
	std::vector<std::string_view> Landed = FolderSegments;
	const FString Joined = WithSlashes(Path);
	Walk(Joined.View(), Landed);
	return Landed.size() > FolderSegments.size() &&
		std::equal(FolderSegments.begin(), FolderSegments.end(), Landed.begin());
}

bool IsSafeProgramSavePath(const FString& Down_save_path)
{
	return LandsInside(FullInstallRoot(), Down_save_path);
}

bool IsSafeAssetPath(const FDownLoadPaths& Entry)
{
	return LandsInside(FullCompanionProjectDir(), Entry.DownPath + TEXT("/") + Entry.SelfName);
}

FString ProgramSavePath(const FString& Down_save_path)
{
	return FullInstallRoot() + WithSlashes(Down_save_path);
}

FString AssetSavePath(const FDownLoadPaths& Entry)
{
	// One "/" always stands between the folder and the name, however the folder ends.
	return FPaths::ConvertRelativePathToFull(CorvLayout::CompanionProjectDir() + Entry.DownPath) + TEXT("/") +
		WithSlashes(Entry.SelfName);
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
}
