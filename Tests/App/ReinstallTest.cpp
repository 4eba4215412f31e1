/*
 * Offers versions of one package from a test bucket, keeps a snapshot of Saved/ and, after
 * launcher runs, compares the project tree with what a finished install must hold. SetUp reads the
 * original program files once, and OfferVersion derives each version's bytes from them. A
 * reinstall starts with InstallVersionOne, then WriteUserDatabase, then OfferVersionTwo, whose
 * KeepStart call fills both the start folder and UserDatabaseFiles. The checks depend on those
 * two: ExpectedSources maps each path to the file holding its right bytes, and Differences turns
 * deviations into text lines.
 */
#include "ReinstallTest.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// The folders that carry the user database while the install root is replaced; none stays after a run
// that ends the recovery, empty or not.
const std::set<std::string> CopyFolders = {"Saved/DataBase", "Saved/DataBase.new", "Saved/DataBase.old"};
// Must exist after a run, but has no source to compare with, so its bytes are not checked.
const std::string LogFile = "Saved/Logs/corvessa.log";
// The install lock may stay on disk after a run.
const std::string LockFile = "Saved/corvessa.lock";
const char* const TopLevelLists[] = {"package_down.json", "DownLoadInfos.json", "DownCompanyInfos.json"};

// Large files are written and compared a piece at a time: the launcher is spawned from this process, and a
// child's peak memory figure includes this process's peak (other tests measure the launcher's).
constexpr size_t PieceBytes = 1 << 20;

// Comparing sizes first settles most mismatches without reading. The error codes are tested too,
// because two missing files would both report the same error size and look equal.
bool SameBytes(const std::string& Path, const std::string& OtherPath)
{
	std::error_code Error;
	std::error_code OtherError;
	if (fs::file_size(Path, Error) != fs::file_size(OtherPath, OtherError) || Error || OtherError)
	{
		return false;
	}
	std::ifstream One(Path, std::ios::binary);
	std::ifstream Other(OtherPath, std::ios::binary);
	std::string OnePiece(PieceBytes, '\0');
	std::string OtherPiece(PieceBytes, '\0');
	// A short read sets eof and ends the loop after its piece was compared: with 1 MiB + 10 bytes
	// the second read delivers 10. When the size is an exact multiple of the piece, one more read
	// delivers 0 bytes and compares as equal.
	while (One && Other)
	{
		One.read(OnePiece.data(), PieceBytes);
		Other.read(OtherPiece.data(), PieceBytes);
		// Only gcount() bytes count; after a short read the rest of the buffer still holds the
		// previous piece.
		if (One.gcount() != Other.gcount() || OnePiece.compare(0, One.gcount(), OtherPiece, 0, Other.gcount()) != 0)
		{
			return false;
		}
	}
	// A file that could not be opened, or a read that failed midway, stops the loop without eof
	// and must not pass as equal.
	return One.eof() && Other.eof();
}

// OfferVersion appends this marker and PackageVersionNote searches for it, so both must use the
// same text.
const std::string PackageTail = "\ncorvessa test package ";

// For a failure message: the version of the test package whose file Path is, if it is one.
std::string PackageVersionNote(const std::string& Path)
{
	// Must cover the marker, the version and the final newline: 23 + 5 + 1 = 29 bytes for "1.0.0",
	// which leaves room for versions of up to 40 characters.
	constexpr std::streamoff TailBytes = 64;
	std::ifstream In(Path, std::ios::binary | std::ios::ate);
	// The file is opened at its end, so tellg() is its size; the clamp to 0 serves files shorter
	// than the tail. An unreadable file yields no bytes and thus an empty note.
	In.seekg(std::max<std::streamoff>(0, static_cast<std::streamoff>(In.tellg()) - TailBytes));
	const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	const size_t Tail = Bytes.rfind(PackageTail);
	if (Tail == std::string::npos)
	{
		return {};
	}
	const size_t Version = Tail + PackageTail.size();
	return " (the file of package " + Bytes.substr(Version, Bytes.find('\n', Version) - Version) + ")";
}

// Does not follow links: a symbolic link to a right file is not accepted, and a missing path gives
// false.
bool IsRegularFile(const std::string& Path)
{
	std::error_code Error;
	return fs::symlink_status(Path, Error).type() == fs::file_type::regular;
}
}

// Has to stay above UserDatabase, which is built from it: statics of one source file are
// initialized in the order of their definitions.
const std::string FReinstallTest::CompanionProject = "Saved/project/Wexmoor/Brannoch/";
const std::string FReinstallTest::UserDatabase = CompanionProject + "Saved/Config/DataBase/";

void WriteNoiseFile(const std::string& Path, size_t Size, uint64_t Seed)
{
	fs::create_directories(fs::path(Path).parent_path());
	std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
	std::string Piece(PieceBytes, '\0');
	// The multiplier is odd, so different seeds give different states. The added 1 keeps seed 0
	// away from state 0, which the shifts and xors below could never leave.
	uint64_t State = Seed * 0x9E3779B97F4A7C15ull + 1;
	for (size_t Written = 0; Written < Size; Written += Piece.size())
	{
		// The last piece shrinks to what is left, and the loop then advances by that size. Size 0
		// leaves an empty file.
		Piece.resize(std::min(PieceBytes, Size - Written));
		for (size_t Offset = 0; Offset < Piece.size(); Offset += sizeof(State))
		{
			State ^= State << 13;
			State ^= State >> 7;
			State ^= State << 17;
			// The last copy may be shorter than eight bytes, when the piece is not a multiple of
			// eight.
			std::memcpy(Piece.data() + Offset, &State, std::min(sizeof(State), Piece.size() - Offset));
		}
		Out << Piece;
	}
}

void FReinstallTest::SetUp()
{
	// Has to run first: it makes the test's own copy of the bucket that is read here.
	FStagedLauncherTest::SetUp();
	const nlohmann::json Package = ReadJson(PackageListInBucket());
	for (const auto& Entry : Package["List"])
	{
		const std::string Url = Entry["Down_Url"];
		OriginalProgramFiles[Url] = FTestProject::ReadFile(ProgramFileInBucket(Url));
	}
}

nlohmann::json FReinstallTest::ReadJson(const std::string& Path)
{
	return nlohmann::json::parse(FTestProject::ReadFile(Path));
}

void FReinstallTest::OfferVersion(const std::string& Version)
{
	nlohmann::json Package = ReadJson(PackageListInBucket());
	Package["version_number"] = Version;
	FTestProject::WriteFile(PackageListInBucket(), Package.dump(2));
	for (const auto& [Url, Bytes] : OriginalProgramFiles)
	{
		// Built from the original bytes, not from the bucket's current file, so that offering
		// 2.0.0 after 1.0.0 leaves one tail instead of two.
		FTestProject::WriteFile(ProgramFileInBucket(Url), Bytes + PackageTail + Version + "\n");
	}
}

void FReinstallTest::InstallVersionOne()
{
	OfferVersion("1.0.0");
	const FLauncherRun Install = Run();
	// A failed ASSERT returns from this method only; the calling test continues unless it checks
	// for a fatal failure.
	ASSERT_EQ(Install.ExitStatus, 0) << "installing 1.0.0:\n" << Install.Out << Install.Err;
}

// Changes the bucket without running the launcher. User files must be written before this call, or
// the snapshot and UserDatabaseFiles lack them.
void FReinstallTest::OfferVersionTwo()
{
	OfferVersion("2.0.0");
	KeepStart();
}

void FReinstallTest::WriteUserDatabase(const FUserFiles& UserFiles) const
{
	for (const auto& [Name, Bytes] : UserFiles)
	{
		FTestProject::WriteFile(ProjectFile(UserDatabase + Name), Bytes);
	}
}

void FReinstallTest::KeepStart()
{
	// Clears an earlier snapshot, so that files from two starts never mix.
	fs::remove_all(StartDir());
	fs::create_directories(StartDir());
	if (fs::exists(ProjectFile("Saved")))
	{
		fs::copy(ProjectFile("Saved"), StartDir() + "Saved", fs::copy_options::recursive);
	}
	UserDatabaseFiles.clear();
	const fs::path Database = StartDir() + UserDatabase;
	std::error_code Error;
	// Walks the snapshot, not the live folder. Without a database folder the error code makes this
	// an end iterator and the map stays empty.
	for (auto It = fs::recursive_directory_iterator(Database, Error); It != fs::recursive_directory_iterator();
		 It.increment(Error))
	{
		if (It->symlink_status().type() == fs::file_type::regular)
		{
			// "sub/a.db" is stored as "a.db" -> "sub/a.db". File names must be unique across
			// sub-folders, since a second one would replace the first entry.
			UserDatabaseFiles[It->path().filename().string()] = It->path().lexically_relative(Database).string();
		}
	}
}

void FReinstallTest::RestoreStart()
{
	// Removes everything a cut-off run left before copying. If the start had no Saved/, the
	// project ends up without one too. The bucket keeps the version it offers.
	fs::remove_all(ProjectFile("Saved"));
	if (fs::exists(StartDir() + "Saved"))
	{
		fs::copy(StartDir() + "Saved", ProjectFile("Saved"), fs::copy_options::recursive);
	}
}

void FReinstallTest::ExpectRecovered(const std::string& AfterWhat)
{
	// Only the last run's status and output are judged; a first run that fails merely changes the
	// message to "two runs".
	FLauncherRun Rerun = Run();
	const bool bSecond = Rerun.ExitStatus != 0;
	if (bSecond)
	{
		Rerun = Run();
	}
	const std::string After = AfterWhat + ", then " + (bSecond ? "two runs" : "one run");
	EXPECT_EQ(Rerun.ExitStatus, 0) << After << ":\n" << Rerun.Out << Rerun.Err;
	ExpectWhole(After);
}

void FReinstallTest::ExpectWhole(const std::string& When) const
{
	const std::vector<std::string> Lines = Differences();
	EXPECT_TRUE(Lines.empty()) << When << ":\n" << Described(Lines);
}

// The walk records each path that is not a directory in Seen and finds "differs", "stray" and
// "left"; expected paths absent from Seen are then "missing". If Saved/ does not exist, the walk
// is empty and every expected file is reported.
std::vector<std::string> FReinstallTest::Differences() const
{
	const std::map<std::string, std::string> Expected = ExpectedSources();
	std::vector<std::string> Lines;
	std::set<std::string> Seen;
	std::error_code Error;
	for (auto It = fs::recursive_directory_iterator(ProjectFile("Saved"), Error);
		 It != fs::recursive_directory_iterator(); It.increment(Error))
	{
		const std::string Path = fs::path(It->path()).lexically_relative(Project.ProjectDir()).generic_string();
		if (It->symlink_status().type() == fs::file_type::directory)
		{
			// Other folders are ignored, even when empty; a copy folder counts by its mere
			// presence, and files in it are reported as stray besides.
			if (CopyFolders.count(Path) != 0)
			{
				Lines.push_back("left " + Path + "/");
			}
			continue;
		}
		Seen.insert(Path);
		const auto Found = Expected.find(Path);
		if (Found != Expected.end())
		{
			// The type is checked first because SameBytes follows links and would accept a link to
			// equal bytes.
			if (!IsRegularFile(It->path()) || !SameBytes(It->path(), Found->second))
			{
				Lines.push_back("differs " + Path + PackageVersionNote(It->path()));
			}
		}
		else if (Path != LogFile && Path != LockFile)
		{
			Lines.push_back("stray " + Path);
		}
	}
	for (const auto& [Path, Source] : Expected)
	{
		if (Seen.count(Path) == 0)
		{
			Lines.push_back("missing " + Path);
		}
	}
	if (Seen.count(LogFile) == 0)
	{
		Lines.push_back("missing " + LogFile);
	}
	return Lines;
}

// A file kept as "sub/a.db" may be at "a.db" or still at "sub/a.db"; either place counts if the
// bytes match the snapshot. The reported line names the flat path only.
std::vector<std::string> FReinstallTest::UserFilesNotInPlace() const
{
	std::vector<std::string> Lines;
	for (const auto& [Name, Below] : UserDatabaseFiles)
	{
		const std::string Start = StartDir() + UserDatabase + Below;
		const std::string Flat = ProjectFile(UserDatabase + Name);
		const std::string Where = ProjectFile(UserDatabase + Below);
		const auto bHolds = [&](const std::string& Path) { return IsRegularFile(Path) && SameBytes(Path, Start); };
		if (bHolds(Flat) || bHolds(Where))
		{
			continue;
		}
		Lines.push_back(FTestProject::Exists(Flat) ? "differs " + UserDatabase + Name + PackageVersionNote(Flat)
												   : "missing " + UserDatabase + Name);
	}
	return Lines;
}

// Folder must end in a slash, because the keys are Folder plus the path below it. A folder absent
// on one side gives an empty map there, so all files of the other side are listed as missing or
// added.
std::vector<std::string> FReinstallTest::ChangedSinceStart(const std::string& Folder) const
{
	const auto FilesBelow = [&](const std::string& Root) {
		std::map<std::string, fs::path> Files;
		std::error_code Error;
		for (auto It = fs::recursive_directory_iterator(Root + Folder, Error); It != fs::recursive_directory_iterator();
			 It.increment(Error))
		{
			if (It->symlink_status().type() != fs::file_type::directory)
			{
				Files[Folder + It->path().lexically_relative(Root + Folder).generic_string()] = It->path();
			}
		}
		return Files;
	};
	const std::map<std::string, fs::path> Start = FilesBelow(StartDir());
	const std::map<std::string, fs::path> Now = FilesBelow(Project.ProjectDir());
	std::vector<std::string> Lines;
	for (const auto& [Path, Then] : Start)
	{
		const auto Found = Now.find(Path);
		if (Found == Now.end())
		{
			Lines.push_back("missing " + Path);
		}
		else if (fs::symlink_status(Found->second).permissions() != fs::symlink_status(Then).permissions() ||
			!SameBytes(Found->second, Then))
		{
			Lines.push_back("differs " + Path + PackageVersionNote(Found->second));
		}
	}
	for (const auto& [Path, File] : Now)
	{
		if (Start.count(Path) == 0)
		{
			Lines.push_back("added " + Path);
		}
	}
	return Lines;
}

std::string FReinstallTest::Described(const std::vector<std::string>& Lines)
{
	std::map<std::string, std::vector<std::string>> ByKindAndFolder;
	for (const std::string& Line : Lines)
	{
		// The key runs through the last slash, such as "missing Saved/project/", so lines group by
		// kind and folder. The version note holds no slash and does not disturb this.
		ByKindAndFolder[Line.substr(0, Line.find_last_of('/') + 1)].push_back(Line);
	}
	std::string Text;
	for (const auto& [KindAndFolder, Group] : ByKindAndFolder)
	{
		// Three lines are printed in full; four become "missing Saved/project/ (4 files)".
		if (Group.size() > 3)
		{
			Text += KindAndFolder + " (" + std::to_string(Group.size()) + " files)\n";
			continue;
		}
		for (const std::string& Line : Group)
		{
			Text += Line + "\n";
		}
	}
	return Text;
}

// Reads the bucket's lists at each call, so the result follows the version offered at that moment.
std::map<std::string, std::string> FReinstallTest::ExpectedSources() const
{
	std::map<std::string, std::string> Sources;
	for (const auto& [Installed, FromBucket] : ExpectedInstall())
	{
		Sources[Installed] = BucketFile(FromBucket);
	}
	for (const char* List : TopLevelLists)
	{
		Sources["Saved/Config/Down/" + std::string(List)] = BucketFile(BucketPath("json/") + List);
	}
	const nlohmann::json Companies = ReadJson(BucketFile(BucketPath("json/DownCompanyInfos.json")));
	for (const auto& Company : Companies["List"])
	{
		const std::string List = std::to_string(Company["Company_ID"].get<int>()) + "/DownLoadCompanyInfos.json";
		Sources[CompanionProject + "Saved/Config/User/" + List] = BucketFile(BucketPath("json/" + List));
	}
	// Comes last, so a user file takes precedence over a bucket file at the same path. "sub/a.db"
	// is expected flat as "a.db", with the bytes of its snapshot copy.
	for (const auto& [Name, Below] : UserDatabaseFiles)
	{
		Sources[UserDatabase + Name] = StartDir() + UserDatabase + Below;
	}
	return Sources;
}
