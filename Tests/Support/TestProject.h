#pragma once

#include "Containers/UnrealString.h"

#include <string>
#include <vector>

// A temporary staged project tree for one test: <tmp>/corvessa/Binaries/Linux/ becomes the executable's
// folder, so the project directory "../../../corvessa/" resolves to <tmp>/corvessa/. Removed afterwards.
class FTestProject
{
public:
	FTestProject();
	~FTestProject();
	FTestProject(const FTestProject&) = delete;
	FTestProject& operator=(const FTestProject&) = delete;

	const std::string& Root() const { return RootDir; }         // <tmp>/ (ends in "/")
	std::string ProjectDir() const { return RootDir + "corvessa/"; }
	std::string BaseDir() const { return ProjectDir() + "Binaries/Linux/"; }

	// Absolute path of a path relative to the project directory.
	std::string Path(const std::string& RelativeToProject) const { return ProjectDir() + RelativeToProject; }

	static void WriteFile(const std::string& Path, const std::string& Bytes);
	static std::string ReadFile(const std::string& Path);
	static bool Exists(const std::string& Path);
	// The names in a folder, sorted: shows what a step left beside the files it wrote.
	static std::vector<std::string> Names(const std::string& Folder);

private:
	std::string RootDir;
	std::string PreviousBaseDir;
};
