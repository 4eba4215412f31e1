#pragma once

#include "StagedLauncherTest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A reinstall of the staged launcher that is cut off and then recovered: the bucket offers versions of the
// package whose program files differ, the test keeps Saved/ of the start aside and brings it back before
// each try, and after the try it tells what differs from a whole install of the offered version that kept
// the user's database.
class FReinstallTest : public FStagedLauncherTest
{
protected:
	using FUserFiles = std::map<std::string, std::string>;

	void SetUp() override;

	// The bucket offers the package as Version: its list names the version, and every program file's bytes
	// end in it, so that a file of another version differs.
	void OfferVersion(const std::string& Version);
	// The start of a reinstall, in two steps: version 1.0.0 installed (the test then writes the user's data
	// into it), and the bucket offering 2.0.0, with Saved/ kept aside as the start.
	void InstallVersionOne();
	void OfferVersionTwo();
	// Writes the user's files below the user database folder, by their paths below it.
	void WriteUserDatabase(const FUserFiles& UserFiles) const;

	// Keeps Saved/ as it is now aside (nothing, before a first install), with the files of the user database
	// in it; RestoreStart brings it back.
	void KeepStart();
	void RestoreStart();

	// Runs without faults: a second run only when the first did not end with status 0. The run that ends the
	// recovery must leave the install whole.
	void ExpectRecovered(const std::string& AfterWhat);
	void ExpectWhole(const std::string& When) const;
	// Everything below Saved/ that differs from a whole, current install, one line per path: "missing",
	// "differs" (not the bytes it must hold), "stray" (nothing of the install), "left" (a copy folder).
	std::vector<std::string> Differences() const;
	// The user's files whose bytes are neither where they were at the start nor back flat in the user
	// database folder.
	std::vector<std::string> UserFilesNotInPlace() const;
	// What differs below Folder (below the project folder) from the start, one line per path: "missing",
	// "differs" (other bytes or permission bits), "added".
	std::vector<std::string> ChangedSinceStart(const std::string& Folder) const;
	// Differences for a failure message, one line each, or counted by kind and folder where a folder has many.
	static std::string Described(const std::vector<std::string>& Lines);

	static nlohmann::json ReadJson(const std::string& Path);
	std::string StartDir() const { return Project.Root() + "start/"; }
	std::string PackageListInBucket() const { return BucketFile(BucketPath("json/package_down.json")); }
	std::string ProgramFileInBucket(const std::string& Url) const { return BucketFile(BucketPath("program/" + Url)); }

	// The program files of the bucket's package as it was before any version was offered, by URL.
	std::map<std::string, std::string> OriginalProgramFiles;
	// The files of the user's database at the start: by the name each comes back under (the database comes
	// back flat, files of sub-folders directly in its folder), the path below the database folder.
	std::map<std::string, std::string> UserDatabaseFiles;

	static const std::string CompanionProject;
	static const std::string UserDatabase;

private:
	// Each file a whole install holds below the project folder, with the file whose bytes it must hold: the
	// offered package, the assets and lists of the bucket, and the user's database as it was at the start.
	std::map<std::string, std::string> ExpectedSources() const;
};

// A file of Size bytes that no file system stores sparsely and that differ for each seed; made eight bytes
// at a time, so that tens of megabytes cost milliseconds.
void WriteNoiseFile(const std::string& Path, size_t Size, uint64_t Seed);
