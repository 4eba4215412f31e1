/*
 * Builds and takes apart paths as text, without asking the file system whether anything exists.
 * Relative paths are joined to the executable's folder, not to the working folder.
 */
#include "Misc/Paths.h"

#include "HAL/PlatformProcess.h"
#include "Misc/App.h"

#include <string>
#include <vector>

FString FPaths::ProjectDir()
{
	return FString(TEXT("../../../")) + FApp::GetProjectName() + TEXT("/");
}

bool FPaths::IsRelative(const FString& InPath)
{
	// Empty counts as relative, which also guards the [0] access and makes an empty path resolve
	// to the base folder.
	return InPath.IsEmpty() || (InPath.View()[0] != '/' && InPath.View()[0] != '\\');
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
	std::string Path = (IsRelative(InPath) ? FString(FPlatformProcess::BaseDir()) + InPath : InPath).ToStdString();
	for (char& Character : Path)
	{
		if (Character == '\\')
		{
			Character = '/';
		}
	}
	// Noted before the split, because empty segments are dropped there and a closing slash would
	// be lost.
	const bool bClosingSlash = Path.back() == '/';

	std::vector<std::string> Segments;
	size_t Start = 1;
	while (Start <= Path.size())
	{
		size_t End = Path.find('/', Start);
		if (End == std::string::npos)
		{
			End = Path.size();
		}
		std::string Segment = Path.substr(Start, End - Start);
		// Each ".." removes the segment before it, and at the root it has no effect: /a/../../b/
		// becomes /b/.
		if (Segment == "..")
		{
			if (!Segments.empty())
			{
				Segments.pop_back();
			}
		}
		else if (!Segment.empty() && Segment != ".")
		{
			Segments.push_back(std::move(Segment));
		}
		Start = End + 1;
	}

	std::string Result;
	for (const std::string& Segment : Segments)
	{
		Result += '/';
		Result += Segment;
	}
	if (Result.empty() || bClosingSlash)
	{
		Result += '/';
	}
	return FString(std::move(Result));
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
	const size_t Separator = InPath.View().find_last_of("/\\");
	return Separator == std::string_view::npos ? InPath : InPath.Mid(static_cast<int32>(Separator) + 1);
}
