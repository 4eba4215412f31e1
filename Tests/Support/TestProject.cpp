/*
 * Builds a throwaway project folder and points the process's base directory at it, then restores
 * the old one and deletes the folder. The base directory is shared by the whole process, so two
 * such objects may nest but not overlap: each puts back the value it found.
 */
#include "TestProject.h"

#include "HAL/PlatformProcess.h"
#include "Logging/OutputDeviceRedirector.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

FTestProject::FTestProject() : PreviousBaseDir(FPlatformProcess::BaseDir())
{
	// mkdtemp replaces the six X's in place, so the template has to be a writable string.
	std::string Template = (std::filesystem::temp_directory_path() / "corv-test-XXXXXX").string();
	if (!::mkdtemp(Template.data()))
	{
		throw std::runtime_error("mkdtemp failed");
	}
	RootDir = Template + "/";
	std::filesystem::create_directories(BaseDir());
	FPlatformProcess::OverrideBaseDir(FString(BaseDir()));
	FOutputDeviceRedirector::Get().CloseLogFile();
}

FTestProject::~FTestProject()
{
	FOutputDeviceRedirector::Get().CloseLogFile();
	FPlatformProcess::OverrideBaseDir(FString(PreviousBaseDir));
	// Clean-up goes on past errors and takes them as codes, since an exception leaving a
	// destructor would end the program.
	std::error_code Ignored;
	// Tests may leave read-only files behind; make everything writable before removing it.
	for (auto It = std::filesystem::recursive_directory_iterator(RootDir, Ignored);
		 It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
	{
		std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, Ignored);
	}
	std::filesystem::remove_all(RootDir, Ignored);
}

void FTestProject::WriteFile(const std::string& Path, const std::string& Bytes)
{
	// The stream creates no folders; without the parent nothing would be written and no error
	// would show.
	std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
	std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string FTestProject::ReadFile(const std::string& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream Buffer;
	// A missing file reads as an empty string, just like an empty file.
	Buffer << In.rdbuf();
	return Buffer.str();
}

bool FTestProject::Exists(const std::string& Path)
{
	return std::filesystem::exists(Path);
}

std::vector<std::string> FTestProject::Names(const std::string& Folder)
{
	std::vector<std::string> Found;
	for (const auto& Entry : std::filesystem::directory_iterator(Folder))
	{
		Found.push_back(Entry.path().filename().string());
	}
	// Directory order is unspecified, so sorting makes the list comparable.
	std::sort(Found.begin(), Found.end());
	return Found;
}
