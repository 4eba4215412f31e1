/*
 * Checks how settings travel from ini text and the command line to a look-up. The first test
 * parses text straight into an FConfigFile; the ConfigTest ones write project files, set a command
 * line and start the config system, which lays -ini: overrides over what the files say. The last
 * test covers the switch and token parsing that such overrides depend on. Command line and GConfig
 * are global, so the tests clear them when they finish.
 */
#include "LogCapture.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ConfigFile.h"
#include "Misc/Parse.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The marker stays in Value when the look-up fails, which lets a test tell a missing key from a
// key whose value is empty.
std::string ValueOf(const FConfigFile& File, const char* Section, const char* Key)
{
	FString Value(TEXT("<missing>"));
	File.GetString(Section, Key, Value);
	return Value.ToStdString();
}

// Does the same through the global GConfig, where the file name decides which file's settings are
// searched.
std::string Setting(const char* Section, const char* Key, const FString& Filename)
{
	FString Value(TEXT("<missing>"));
	GConfig->GetString(Section, Key, Value, Filename);
	return Value.ToStdString();
}

// Restores an empty command line and settings, so no test leaves them to the next.
class ConfigTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		FCommandLine::Set(TEXT(""));
		GConfig->Empty();
	}
};
}

TEST(ConfigFileTest, ReadsSectionsAndKeysTheWayIniFilesAreWritten)
{
	FConfigFile File;
	// The text mixes CRLF and plain LF line ends, and its last line has no line end at all; each
	// form has to parse.
	File.ProcessInputFileContents(FString(TEXT("Orphan=before any section\r\n"
											   "[/Script/Sample.Settings]\r\n"
											   "; a comment=not a setting\r\n"
											   "# another=comment\r\n"
											   "  Endpoint = https://bucket.example/  \r\n"
											   "Quoted=\"  padded  \"\r\n"
											   "Equation=a=b\r\n"
											   "Empty=\r\n"
											   "NoEquals\r\n"
											   "Repeated=first\n"
											   "Repeated=second\n"
											   "[ Other ]\n"
											   "Endpoint=other")));
	struct FCase
	{
		const char* Section;
		const char* Key;
		const char* Expected;
	};
	// Section and key ignore case, and a section name is trimmed inside its brackets. Spaces
	// around a value go, but those inside quotes stay. A line splits at its first equals sign, so
	// Equation=a=b gives a=b, and the later of two equal keys wins. Comments, lines without an
	// equals sign and keys before any section give no setting.
	const FCase Cases[] = {
		{"/Script/Sample.Settings", "Endpoint", "https://bucket.example/"},
		{"/script/sample.settings", "ENDPOINT", "https://bucket.example/"},
		{"/Script/Sample.Settings", "Quoted", "  padded  "},
		{"/Script/Sample.Settings", "Equation", "a=b"},
		{"/Script/Sample.Settings", "Empty", ""},
		{"/Script/Sample.Settings", "Repeated", "second"},
		{"/Script/Sample.Settings", "; a comment", "<missing>"},
		{"/Script/Sample.Settings", "NoEquals", "<missing>"},
		{"/Script/Sample.Settings", "Orphan", "<missing>"},
		{"Other", "Endpoint", "other"},
		{"Missing", "Endpoint", "<missing>"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ValueOf(File, Case.Section, Case.Key), Case.Expected) << "[" << Case.Section << "] " << Case.Key;
	}
}

TEST_F(ConfigTest, StartUpReadsTheProjectFilesAndLaysCommandLineSettingsOverThem)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Config/DefaultGame.ini"),
		"[/Script/corvessa.corv_GameInstance]\nBucketEndpoint=https://bucket.example/\nKeep=from file\n");
	FTestProject::WriteFile(Project.Path("Config/DefaultEngine.ini"),
		"[/Script/EngineSettings.GameMapsSettings]\nGameInstanceClass=/Script/Sample.Instance\n");
	// The first override's value has colons of its own, and the second's section name has one
	// inside the brackets, so splitting at each colon would break both. The quotes around the
	// second keep its spaces within one token.
	FCommandLine::Set(TEXT("-launch -ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=http://127.0.0.1:8080/ "
						   "\"-ini:Engine:[New:Section]:Added=with spaces\""));

	// Both the files and the command line have to be in place before this call, which reads them
	// into GConfig.
	FConfigCacheIni::InitializeConfigSystem();

	EXPECT_EQ(GGameIni.ToStdString(), Project.Path("Config/DefaultGame.ini"));
	EXPECT_EQ(GEngineIni.ToStdString(), Project.Path("Config/DefaultEngine.ini"));
	EXPECT_EQ(Setting("/Script/corvessa.corv_GameInstance", "BucketEndpoint", GGameIni), "http://127.0.0.1:8080/")
		<< "the command line must win over the file";
	EXPECT_EQ(Setting("/Script/corvessa.corv_GameInstance", "Keep", GGameIni), "from file");
	EXPECT_EQ(Setting("/Script/EngineSettings.GameMapsSettings", "GameInstanceClass", GEngineIni), "/Script/Sample.Instance");
	// The section is absent from the engine file, so an override must be able to create it.
	EXPECT_EQ(Setting("New:Section", "Added", GEngineIni), "with spaces");
	EXPECT_EQ(Setting("/Script/corvessa.corv_GameInstance", "BucketEndpoint", GEngineIni), "<missing>")
		<< "a setting belongs to one file";
}

TEST_F(ConfigTest, MissingFilesGiveNoSettingsAndMalformedOverridesAreSkippedWithAWarning)
{
	FTestProject Project;
	// The first three are skipped: one has no brackets around its section, one has no equals sign,
	// and one names an unknown file. The fourth is well formed, which leaves the three warnings
	// counted below.
	FCommandLine::Set(TEXT("-ini:Game:NoBrackets:Key=Value -ini:Game:[S]:NoValue -ini:Nowhere:[S]:Key=Value "
						   "-ini:game:[S]:Key=Value"));
	FLogCapture Log;
	FConfigCacheIni::InitializeConfigSystem();

	FString Value(TEXT("unchanged"));
	EXPECT_FALSE(GConfig->GetString(TEXT("S"), TEXT("Other"), Value, GGameIni));
	EXPECT_EQ(Value.ToStdString(), "unchanged") << "a failed look-up must leave the value alone";
	EXPECT_EQ(Setting("S", "Key", GGameIni), "Value") << "the file's short name ignores case";
	EXPECT_EQ(Setting("S", "NoValue", GGameIni), "<missing>");
	EXPECT_EQ(Log.MessagesContaining("Ignoring").size(), 3u);
}

TEST(CommandLineTest, SwitchesAndTokensKeepQuotedTextTogether)
{
	struct FCase
	{
		const char* CommandLine;
		const char* Param;
		bool bExpected;
	};
	// A switch needs its dash and must match as a whole word, so -launcher does not count as
	// launch, nor does the word launch inside an -ini: token. Quotes around the switch make no
	// difference.
	const FCase Cases[] = {
		{"-launch", "launch", true},
		{"-other -LAUNCH", "launch", true},
		{"-launcher", "launch", false},
		{"launch", "launch", false},
		{"-ini:Game:[S]:launch=1", "launch", false},
		{"\"-launch\"", "launch", true},
		{"", "launch", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FParse::Param(Case.CommandLine, Case.Param), Case.bExpected) << Case.CommandLine;
	}

	std::vector<std::string> Args = {"corvessa", "-launch", "-ini:Game:[S]:Path=a folder/with spaces"};
	std::vector<char*> ArgV;
	for (std::string& Arg : Args)
	{
		// These pointers lead into the strings of Args, which must not change while ArgV is in
		// use.
		ArgV.push_back(Arg.data());
	}
	FCommandLine::BuildFromArgV(static_cast<int32>(ArgV.size()), ArgV.data());
	// The program name is dropped, and the argument with spaces gets quotes so that it can be
	// split back into one token.
	EXPECT_STREQ(FCommandLine::Get(), "-launch \"-ini:Game:[S]:Path=a folder/with spaces\"");

	const TCHAR* Stream = FCommandLine::Get();
	FString Token;
	std::vector<std::string> Tokens;
	// Token moves Stream forward past what it read and returns false at the end. The tokens must
	// equal the original arguments without their quotes.
	while (FParse::Token(Stream, Token))
	{
		Tokens.push_back(Token.ToStdString());
	}
	EXPECT_EQ(Tokens, (std::vector<std::string>{"-launch", "-ini:Game:[S]:Path=a folder/with spaces"}));
	// A plain TEST has no fixture to restore the command line, so it is cleared here.
	FCommandLine::Set(TEXT(""));
}
