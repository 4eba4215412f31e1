/*
 * Feeds 3004 damaged manifests to three loaders and checks what they hand back. Each document is
 * written over the same file and then read by all three, so they meet identical bytes. No document
 * has to be accepted, but program entries and company ids that do come through must be usable.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "TestProject.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
// Manifests come from the server: damaged bytes must give a clean result, never a crash. The sanitizer
// build runs this over the same documents.
std::vector<std::string> MalformedDocuments()
{
	const std::string Seeds[] = {
		R"({"version_number":"1.0.3","List":[{"Down_Url":"x/app.exe","Down_save_path":"y/app.exe"}]})",
		R"({"version_number":"2","List":[{"SelfName":"a.png","DownPath":"tex","Company_ID":12,"Asset_version":"1"}]})",
		R"({"List":[{"Company_ID":3},{"Company_ID":"5"},{"Company_ID":2.5e9}]})",
	};
	// The seed is fixed, so a rerun of the same build makes the same documents and a failure can
	// be repeated.
	std::mt19937 Random(20261219);
	std::vector<std::string> Documents;
	for (int Round = 0; Round < 1000; ++Round)
	{
		for (const std::string& Seed : Seeds)
		{
			std::string Document = Seed;
			// Each kind of damage gets 250 of the 1000 rounds and is applied to all 3 seeds, which
			// makes 3000 documents before the 4 added below.
			switch (Round % 4)
			{
			case 0: // flip a few bytes
				for (int Flip = 0; Flip < 3; ++Flip)
				{
					Document[Random() % Document.size()] = static_cast<char>(Random());
				}
				break;
			case 1: // cut it short
				// The remainder is smaller than the size, so at least one byte is lost, and an
				// empty document is possible.
				Document.resize(Random() % Document.size());
				break;
			case 2: // splice in a foreign value
			{
				const char* Values[] = {"null", "[]", "{}", "-1e400", "1e400", "\"\\ud800\"", "[[[[", "}", "\"\xC0\xAF\""};
				Document.insert(Random() % Document.size(), Values[Random() % std::size(Values)]);
				break;
			}
			default: // random bytes of the same length
				for (char& Byte : Document)
				{
					Byte = static_cast<char>(Random());
				}
			}
			Documents.push_back(std::move(Document));
		}
	}
	// Deep nesting, first never closed and then balanced: a parser that recurses once per bracket
	// could run out of stack on either.
	Documents.push_back(std::string(100000, '['));
	Documents.push_back("{\"List\":" + std::string(50000, '[') + std::string(50000, ']') + "}");
	Documents.push_back(std::string("\xFF\xFE", 2) + std::string(1001, 'x')); // odd-length UTF-16
	Documents.push_back(std::string("\xFE\xFF\xD8\x00", 4));                  // lone surrogate
	return Documents;
}
}

TEST(MalformedManifestTest, DamagedDocumentsGiveCleanResults)
{
	FTestProject Project;
	// Silences the warnings of thousands of bad documents; the level outlives this test unless it
	// is reset at the end.
	LogTemp.SetVerbosity(ELogVerbosity::NoLogging);
	const FString Path(Project.Path("Saved/Config/Down/damaged.json"));
	int32 Readable = 0;
	for (const std::string& Document : MalformedDocuments())
	{
		FTestProject::WriteFile(*Path, Document);
		FString Version;
		const TArray<FDownload_p_InfoSon> Program = UDrovik_FunctionBPLibrary::Load_Project_all_path(Path, Version);
		for (const FDownload_p_InfoSon& Entry : Program)
		{
			EXPECT_FALSE(Entry.Down_Url.IsEmpty());
			EXPECT_FALSE(Entry.Down_save_path.IsEmpty());
		}
		TArray<FDownLoadPaths> Assets;
		const FString AssetVersion = UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Assets);
		for (const int32 Id : UDrovik_FunctionBPLibrary::Load_company_all_path(Path))
		{
			EXPECT_GT(Id, 0);
		}
		// Counts documents that still gave at least one asset; the number is recorded and not
		// checked.
		Readable += Assets.IsEmpty() ? 0 : 1;
	}
	LogTemp.ResetToDefault();
	RecordProperty("ReadableDocuments", Readable);
}
