/*
 * Feeds JSON manifests to the library's three readers, for the asset list, the package list and
 * the company ids, and checks the entries, the version text and the log lines they give. A test
 * writes its bytes into a temporary project through Write, passes the returned path to one or more
 * readers, and compares the log through ReaderLines. The log capture gathers lines for the whole
 * test, so expected lines stand in the order of the calls. Many tests fill the output with old
 * data first, to show that a reader replaces it and doesn't add to it.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "LogCapture.h"
#include "TestFifo.h"
#include "TestProject.h"

#include <gtest/gtest.h>

namespace
{
class ManifestReaderTest : public ::testing::Test
{
protected:
	// Writes a manifest into the temporary project and returns its full path.
	FString Write(const std::string& Bytes, const std::string& Name = "manifest.json")
	{
		// With the default name each call replaces the manifest before it, so a test has to read
		// one document before it writes the next.
		const std::string Path = Project.Path("Saved/Config/Down/" + Name);
		FTestProject::WriteFile(Path, Bytes);
		return FString(Path);
	}

	// The reader lines written so far, as "L:text" or "W:text".
	std::vector<std::string> ReaderLines() const
	{
		std::vector<std::string> Lines;
		for (const FLogCapture::FLine& Line : Log.Lines())
		{
			// Only Warning gets its own mark; a line of any other level, even an error, comes out
			// as "L:".
			Lines.push_back((Line.Verbosity == ELogVerbosity::Warning ? "W:" : "L:") + Line.Message);
		}
		return Lines;
	}

	// The project is built before the log capture and destroyed after it, so the capture is
	// running for the whole test body.
	FTestProject Project;
	FLogCapture Log;
};

}

TEST_F(ManifestReaderTest, AssetListReadsEveryElementInDocumentOrder)
{
	const FString Path = Write(R"({"version_number":"1.2","List":[
		{"SelfName":"a.png","DownPath":"tex/ui","Company_ID":12,"Asset_version":"1.0","Extra":true},
		"not an object",
		{"SELFNAME":"B.PNG","downpath":"x"},
		{"SelfName":"a.png","DownPath":"tex/ui","Company_ID":12,"Asset_version":"1.0"}]})");
	TArray<FDownLoadPaths> Entries;
	// One old entry is put in first: a reader that appended would end with five entries, not the
	// four of the document.
	Entries.AddDefaulted();
	Entries[0].SelfName = TEXT("held before the call");
	const FString Version = UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries);

	EXPECT_EQ(Version.ToStdString(), "1.2");
	ASSERT_EQ(Entries.Num(), 4) << "the document's entries replace what the list held";
	EXPECT_EQ(Entries[0].SelfName.ToStdString(), "a.png");
	EXPECT_EQ(Entries[0].DownPath.ToStdString(), "tex/ui");
	EXPECT_EQ(Entries[0].Company_ID, 12);
	EXPECT_EQ(Entries[0].Asset_version.ToStdString(), "1.0");
	// A non-object element still gives an entry, with empty texts and the missing-key id.
	EXPECT_TRUE(Entries[1].SelfName.IsEmpty());
	EXPECT_TRUE(Entries[1].DownPath.IsEmpty());
	// -1 is the asset list's value for an id it can't read; the company list uses 0 for the same
	// case.
	EXPECT_EQ(Entries[1].Company_ID, -1);
	EXPECT_TRUE(Entries[1].Asset_version.IsEmpty()) << "a missing version reads empty, not the record default";
	EXPECT_EQ(Entries[2].SelfName.ToStdString(), "B.PNG") << "keys match in any letter case";
	EXPECT_EQ(Entries[2].DownPath.ToStdString(), "x");
	EXPECT_EQ(Entries[3].SelfName.ToStdString(), "a.png") << "duplicates stay";
	// A document that is found logs one line, however many entries it has or however odd they are.
	EXPECT_EQ(ReaderLines(), std::vector<std::string>{"L:JsonReaders:: DownLoadInfosJson Is Find"});
}

TEST_F(ManifestReaderTest, ValueConversionsOfTextAndInteger)
{
	struct FCase
	{
		std::string Json;
		const char* Text;   // text value of the key
		// The lowest int32 is written as -2147483647 - 1 in the table, because 2147483648 on its
		// own doesn't fit an int.
		int32 AssetId;      // integer value with the asset-list default -1
	};
	// A JSON number goes to the nearest integer, with halves away from zero: 2.5 gives 3 and -2.5
	// gives -3. 2147483647.5 would become 2147483648, which is past int32, so the default -1
	// stays. A JSON string is read as leading integer digits instead: "5.9" gives 5, "  -12abc"
	// gives -12, "abc" gives 0, and text out of range stops at the int32 limits. Null, arrays and
	// objects count as no value, so the text is empty and the id is the default.
	const FCase Cases[] = {
		{"2.5", "2.5", 3},
		{"-2.5", "-2.5", -3},
		{"2.4", "2.4", 2},
		{"3000000000", "3000000000", -1},
		{"2147483647", "2147483647", 2147483647},
		{"-2147483648", "-2147483648", -2147483647 - 1},
		{"2147483647.5", "2147483647.5", -1},
		{"\"7\"", "7", 7},
		{"\"5.9\"", "5.9", 5},
		{"\"  -12abc\"", "  -12abc", -12},
		{"\"abc\"", "abc", 0},
		{"\"99999999999\"", "99999999999", 2147483647},
		{"\"-99999999999\"", "-99999999999", -2147483647 - 1},
		{"true", "true", 1},
		{"false", "false", 0},
		{"1.50", "1.5", 2},
		{"12", "12", 12},
		{"0.0000001", "0", 0},
		{"-0.0", "0", 0},
		{"-0.0000001", "0", 0},
		{"1e3", "1000", 1000},
		{"null", "", -1},
		{"[1]", "", -1},
		{"{\"a\":1}", "", -1},
		// Beyond the range of a double: out of range, so every key keeps its default.
		{"1e400", "", -1},
		{"-1e400", "", -1},
		{"1E+400", "", -1},
		{"2e308", "", -1},
		{std::string(400, '9'), "", -1},
		{"-" + std::string(400, '9') + ".5", "", -1},
		{"1e-400", "0", 0},
		{"\"1e400\"", "1e400", 1},
	};
	for (const FCase& Case : Cases)
	{
		// The same value goes under every key that is read, so one file serves all three readers.
		// It is inserted as raw JSON: the quotes in the table's own text decide whether a case is
		// a string or a number.
		const std::string Json = R"({"version_number":)" + Case.Json + R"(,"List":[{"SelfName":)" + Case.Json +
			R"(,"Company_ID":)" + Case.Json + R"(,"Down_Url":)" + Case.Json + R"(,"Down_save_path":)" + Case.Json + "}]}";
		const FString Path = Write(Json);
		TArray<FDownLoadPaths> Entries;
		const FString Version = UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries);
		ASSERT_EQ(Entries.Num(), 1) << Case.Json;
		EXPECT_EQ(Version.ToStdString(), Case.Text) << Case.Json;
		EXPECT_EQ(Entries[0].SelfName.ToStdString(), Case.Text) << Case.Json;
		EXPECT_EQ(Entries[0].Company_ID, Case.AssetId) << Case.Json;

		// The other two readers convert by the same tables: the package list takes an entry whose two texts
		// are not empty, the company list an id above its default 0.
		FString PackageVersion;
		const TArray<FDownload_p_InfoSon> Program = UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, PackageVersion);
		EXPECT_EQ(PackageVersion.ToStdString(), Case.Text) << Case.Json;
		// The first character tells whether the text is empty. The text "0" still counts as
		// filled, so a value of 0.0000001 gives an entry.
		ASSERT_EQ(Program.Num(), *Case.Text ? 1 : 0) << Case.Json;
		if (*Case.Text)
		{
			EXPECT_EQ(Program[0].Down_save_path.ToStdString(), Case.Text) << Case.Json;
		}
		// The table holds the asset default -1 while this reader falls back to 0, but neither is
		// above 0, so one column serves both. For null the asset id is -1 and the company list is
		// empty.
		EXPECT_EQ(UDrovik_FunctionBPLibrary::Load_company_all_path(Path),
			Case.AssetId > 0 ? TArray<int32>{Case.AssetId} : TArray<int32>{})
			<< Case.Json;
	}
}

// Numbers beyond the range of a double anywhere (unread keys, nested arrays, many of them) leave the rest of
// the document as it is written; the same text inside strings and keys is only text.
TEST_F(ManifestReaderTest, HugeNumbersAnywhereKeepTheRestOfTheDocument)
{
	// Each spelling overflows a double in its own way: by exponent, with a sign, with a capital E
	// and plus, by sheer length, and with a fraction.
	const std::string Huge[] = {"1e400", "-1e400", "1E+400", std::string(400, '9'), "-2.5e99999"};
	// The first name holds an escaped quote before 1e400, and the first path ends in an escaped
	// backslash just before its closing quote. Code that misjudges either escape loses track of
	// where strings end and takes text for a number, or a number for text.
	std::string Json = R"({"Unread":1e400,"1e400":"key","version_number":"3.1","Nested":[-1e400,[2e400,{"x":1e-400}]],)"
					   R"("List":[{"SelfName":"a\"1e400","DownPath":"c:\\","Company_ID":5,"Down_Url":"1e400",)"
					   R"("Down_save_path":"s","Size":1e400},)";
	// Starts with the id of the hand-written first element, so AssetIds[Index] lines up with
	// Entries[Index] and the list has Count + 1 entries.
	std::vector<int32> AssetIds{5};
	constexpr int32 Count = 2000;
	for (int32 Index = 1; Index <= Count; ++Index)
	{
		// Every third id is huge; the numbers around it are not.
		const bool bHugeId = Index % 3 == 0;
		const std::string Number = std::to_string(Index);
		Json += R"({"Size":)" + Huge[Index % 5] + R"(,"SelfName":"f)" + Number + R"(","DownPath":"d","Company_ID":)" +
			(bHugeId ? Huge[Index % 5] : Number) + R"(,"Asset_version":"1","Tiny":1e-400,"Down_Url":"u",)" +
			R"("Down_save_path":"p)" + Number + R"("},)";
		AssetIds.push_back(bHugeId ? -1 : Index);
	}
	// Every element was written with a comma after it; the last comma becomes the bracket that
	// closes the list.
	Json.back() = ']';
	Json += R"(,"After":-1e400})";
	const FString Path = Write(Json);

	TArray<FDownLoadPaths> Entries;
	EXPECT_EQ(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries).ToStdString(), "3.1");
	ASSERT_EQ(Entries.Num(), Count + 1);
	EXPECT_EQ(Entries[0].SelfName.ToStdString(), "a\"1e400");
	EXPECT_EQ(Entries[0].DownPath.ToStdString(), "c:\\");
	std::vector<int32> ReadIds;
	std::vector<int32> PositiveIds;
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		ReadIds.push_back(Entries[Index].Company_ID);
		// The company reader drops ids that aren't above 0, so the huge ones, expected as -1, are
		// missing from its list.
		if (AssetIds[Index] > 0)
		{
			PositiveIds.push_back(AssetIds[Index]);
		}
		if (Index > 0)
		{
			EXPECT_EQ(Entries[Index].SelfName.ToStdString(), "f" + std::to_string(Index));
		}
	}
	EXPECT_EQ(ReadIds, AssetIds);

	FString Version;
	const TArray<FDownload_p_InfoSon> Program = UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, Version);
	EXPECT_EQ(Version.ToStdString(), "3.1");
	ASSERT_EQ(Program.Num(), Count + 1);
	// This value is a quoted string in the document, so it stays text and the entry is kept.
	EXPECT_EQ(Program[0].Down_Url.ToStdString(), "1e400");
	EXPECT_EQ(Program[Count].Down_save_path.ToStdString(), "p" + std::to_string(Count));

	const TArray<int32> Companies = UDrovik_FunctionBPLibrary::Load_company_all_path(Path);
	EXPECT_EQ(std::vector<int32>(Companies.begin(), Companies.end()), PositiveIds);
	EXPECT_EQ(ReaderLines(), (std::vector<std::string>{"L:JsonReaders:: DownLoadInfosJson Is Find",
								 "L:JsonReaders:: package_down Is Find", "L:JsonReaders:: DownCompanyInfos Is Find"}));
}

TEST_F(ManifestReaderTest, UnusableDocumentsReadAsMissing)
{
	struct FCase
	{
		const char* Name;
		std::string Bytes;
		bool bWrite;
	};
	// All of these must look the same to a caller as a missing file. The number 01 breaks the JSON
	// because a leading zero isn't allowed, and the truncated cases show that entries read before
	// the break aren't handed out.
	const FCase Cases[] = {
		{"missing file", "", false},
		{"empty file", "", true},
		{"top-level array", R"([{"List":[]}])", true},
		{"top-level string", R"("text")", true},
		{"not json", "<html>error</html>", true},
		{"truncated", R"({"List":[{"SelfName":"a")", true},
		{"invalid utf-8 in a string", "{\"List\":[{\"SelfName\":\"\xFF\"}]}", true},
		// A huge number does not mend a broken document around it.
		{"huge number beside a broken one", R"({"List":[{"Company_ID":1e400},{"Company_ID":01}]})", true},
		{"huge number with a broken tail", R"({"List":[{"Company_ID":1e400e}]})", true},
		{"huge number before a cut", R"({"List":[1e400,)", true},
	};
	for (const FCase& Case : Cases)
	{
		// The missing case uses a path that is never written, since manifest.json may still hold
		// the bytes of an earlier case.
		const FString Path = Case.bWrite ? Write(Case.Bytes) : FString(Project.Path("nothing.json"));
		// Without this the lines of earlier cases would pile up and the comparison with exactly
		// three lines would fail.
		Log.Clear();
		TArray<FDownLoadPaths> Entries;
		Entries.AddDefaulted();
		EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries).IsEmpty()) << Case.Name;
		EXPECT_TRUE(Entries.IsEmpty()) << Case.Name << ": entries held before the call are dropped";

		// The old text shows that a failed read empties the version and doesn't leave the caller's
		// value in place.
		FString Version = "stale";
		EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, Version).IsEmpty()) << Case.Name;
		EXPECT_TRUE(Version.IsEmpty()) << Case.Name;
		EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_company_all_path(Path).IsEmpty()) << Case.Name;

		// The package and company readers warn with the same text, so only the order of the calls
		// tells the second line from the third.
		EXPECT_EQ(ReaderLines(), (std::vector<std::string>{"W:JsonReaders:: FinshLineJson IsNot Find!!!",
									 "W:JsonReaders:: MeshInfoJson IsNot Find!!!",
									 "W:JsonReaders:: MeshInfoJson IsNot Find!!!"}))
			<< Case.Name;
	}
}

// A stored list that is a FIFO (or anything else but a regular file) is never waited on: it reads as missing.
TEST_F(ManifestReaderTest, StoredListThatIsAFifoReadsAsMissingAtOnce)
{
	// Opening a FIFO to read normally blocks until someone opens it to write, so a reader that
	// simply opened this path would hang the test.
	const FTestFifo Fifo(Project.Path("Saved/Config/Down/package_down.json"));
	const FString Path(Project.Path("Saved/Config/Down/package_down.json"));
	FString Version = "stale";
	EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, Version).IsEmpty());
	EXPECT_TRUE(Version.IsEmpty());
	TArray<FDownLoadPaths> Entries;
	Entries.AddDefaulted();
	EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries).IsEmpty());
	EXPECT_TRUE(Entries.IsEmpty());
	EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_company_all_path(Path).IsEmpty());
	// The package reader is called first here, so its warning comes before the one of the asset
	// reader.
	EXPECT_EQ(ReaderLines(),
		(std::vector<std::string>{"W:JsonReaders:: MeshInfoJson IsNot Find!!!", "W:JsonReaders:: FinshLineJson IsNot Find!!!",
			"W:JsonReaders:: MeshInfoJson IsNot Find!!!"}));
	EXPECT_FALSE(Fifo.WasWaitedOn()) << "a reader waited for the FIFO's writer";
}

TEST_F(ManifestReaderTest, PackageListKeepsOnlyEntriesWithBothPaths)
{
	// Of six elements only the first and the last have both texts filled. The number 42 has no
	// keys at all and is dropped like an entry with an empty path, without ending the read.
	const FString Path = Write(R"({"Version_Number":"1.0.3","List":[
		{"Down_Url":"x/app.exe","Down_save_path":"y/app.exe"},
		{"Down_Url":"only-url"},
		{"Down_save_path":"only-save"},
		{"Down_Url":"","Down_save_path":"empty-url"},
		42,
		{"down_url":"x/app.exe","DOWN_SAVE_PATH":"y/app.exe"}]})");
	FString Version;
	const TArray<FDownload_p_InfoSon> Entries = UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, Version);
	EXPECT_EQ(Version.ToStdString(), "1.0.3");
	ASSERT_EQ(Entries.Num(), 2) << "an identical entry is taken twice";
	EXPECT_EQ(Entries[0].Down_Url.ToStdString(), "x/app.exe");
	EXPECT_EQ(Entries[0].Down_save_path.ToStdString(), "y/app.exe");
	EXPECT_EQ(Entries[1].Down_save_path.ToStdString(), "y/app.exe");
	EXPECT_EQ(ReaderLines(), std::vector<std::string>{"L:JsonReaders:: package_down Is Find"});
}

TEST_F(ManifestReaderTest, ListMissingOrNotAnArrayStillReadsTheVersion)
{
	// The version doesn't depend on the list: with List absent, or an object in place of an array,
	// it is still read and the entries are just empty.
	for (const char* Json : {R"({"version_number":"9"})", R"({"version_number":"9","List":{"a":1}})"})
	{
		FString Version;
		EXPECT_TRUE(UDrovik_FunctionBPLibrary::Load_Project_all_path(Write(Json), Version).IsEmpty()) << Json;
		EXPECT_EQ(Version.ToStdString(), "9") << Json;
		TArray<FDownLoadPaths> Entries;
		EXPECT_EQ(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Write(Json), Entries).ToStdString(), "9");
		EXPECT_TRUE(Entries.IsEmpty());
	}
}

TEST_F(ManifestReaderTest, CompanyListKeepsPositiveIdsInOrder)
{
	// Traced in order: 3 stays, 0 and -5 go, the empty object gives the default 0 and goes, and 3
	// stays again. 3000000000 doesn't fit and falls back to 0, "7" gives 7, "abc" gives 0, true
	// gives 1 and 2.5 rounds to 3. The bare "x" has no id, and the lower-case key gives 8.
	const FString Path = Write(R"({"version_number":"ignored","List":[
		{"Company_ID":3},{"Company_ID":0},{"Company_ID":-5},{},{"Company_ID":3},
		{"Company_ID":3000000000},{"Company_ID":"7"},{"Company_ID":"abc"},{"Company_ID":true},{"Company_ID":2.5},
		"x",{"company_id":8}]})");
	EXPECT_EQ(UDrovik_FunctionBPLibrary::Load_company_all_path(Path), (TArray<int32>{3, 3, 7, 1, 3, 8}));
	EXPECT_EQ(ReaderLines(), std::vector<std::string>{"L:JsonReaders:: DownCompanyInfos Is Find"});
}

TEST_F(ManifestReaderTest, ByteOrderMarksOfEveryKindAreRead)
{
	// Plain ASCII on purpose: each character then becomes UTF-16 just by adding a zero byte, after
	// it for little endian and before it for big endian.
	const std::string Json = R"({"version_number":"5","List":[{"SelfName":"n"}]})";
	// The marks are the bytes of U+FEFF in each byte order, and EF BB BF below is the same
	// character in UTF-8.
	std::string Utf16Le = "\xFF\xFE";
	std::string Utf16Be = "\xFE\xFF";
	for (char Character : Json)
	{
		Utf16Le += Character;
		Utf16Le += '\0';
		Utf16Be += '\0';
		Utf16Be += Character;
	}
	for (const std::string& Bytes : {"\xEF\xBB\xBF" + Json, Utf16Le, Utf16Be})
	{
		TArray<FDownLoadPaths> Entries;
		EXPECT_EQ(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Write(Bytes), Entries).ToStdString(), "5");
		ASSERT_EQ(Entries.Num(), 1);
		EXPECT_EQ(Entries[0].SelfName.ToStdString(), "n");
	}
}

TEST_F(ManifestReaderTest, SuppressedLogCategoryWritesNoReaderLines)
{
	// The document here is readable, so its one line would be at Log level, which Warning cuts
	// off. The category is shared by the whole program and has to be reset before the test ends,
	// or later tests would miss their lines.
	LogTemp.SetVerbosity(ELogVerbosity::Warning);
	TArray<FDownLoadPaths> Entries;
	UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Write(R"({"List":[]})"), Entries);
	LogTemp.ResetToDefault();
	EXPECT_TRUE(ReaderLines().empty());
}
