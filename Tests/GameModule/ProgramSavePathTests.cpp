// Save paths from the package list must land inside the install root.
#include "LogCapture.h"
#include "Misc/ConfigCacheIni.h"
#include "TestProject.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"
#include "corv_PathSafety.h"

#include <gtest/gtest.h>

namespace
{
FString WithNul(const char* Before, const char* After)
{
	std::string Text(Before);
	Text.push_back('\0');
	Text += After;
	return FString(std::move(Text));
}
}

TEST(LandsInside, JudgesWhereThePlainJoinPutsAPath)
{
	const FString Folder("/home/u/corvessa/Saved/project/");
	struct FCase
	{
		FString Path;
		bool bInside;
	};
	const FCase Cases[] = {
		{FString("app.exe"), true},
		{FString("Wexmoor/Brannoch.exe"), true},
		{FString("a/./b//c.txt"), true},
		{FString("a/../b.txt"), true},
		{FString("a/b/../../c.txt"), true},
		{FString("..data/x"), true},                // a name that begins with dots is a name
		{FString("/etc/passwd"), true},             // joined: the folder, then "/etc/passwd" below it
		{FString("//server/share/x"), true},
		{FString("tex\\ui\\a.png"), true},          // "\" is a separator
		{FString("../project/x"), true},            // climbs out and back in
		{FString("..\\..\\Saved/project/x"), true},
		{FString("../../../../../home/u/corvessa/Saved/project/x"), true}, // above the root stays at the root
		{FString("a/.."), false},                   // the folder itself names no file inside it
		{FString(""), false},
		{FString("../x"), false},
		{FString(".."), false},
		{FString("a/../../x"), false},
		{FString("a\\..\\..\\x"), false},
		{FString("../projectile/x"), false},        // a sibling whose name begins like the folder's
		{FString("../Project/x"), false},           // another folder where names keep their case
		{FString("C:/Windows/x.dll"), false},
		{FString("c:x.dll"), false},
		{FString("a/b:stream"), false},
		{WithNul("a.txt", ".exe"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CorvPathSafety::LandsInside(Folder, Case.Path), Case.bInside) << '"' << *CorvPathSafety::Printable(Case.Path) << '"';
	}
}

TEST(ProgramQueue, UnsafeSavePathsAreRefusedOneLineEach)
{
	FTestProject Project;
	FLogCapture Log;
	ProcessNewlyLoadedUObjects();
	FConfigCacheIni::InitializeConfigSystem();
	GConfig->SetString(TEXT("/Script/corvessa.corv_GameInstance"), TEXT("BucketEndpoint"), TEXT("http://127.0.0.1:9/"),
		GGameIni);
	auto* GameInstance = NewObject<Ucorv_GameInstance>();
	GameInstance->Init();

	auto Entry = [](const char* Url, FString SavePath) {
		FDownload_p_InfoSon Result;
		Result.Down_Url = Url;
		Result.Down_save_path = std::move(SavePath);
		return Result;
	};
	const TArray<FDownload_p_InfoSon> List = {
		Entry("x/app.exe", FString("y/app.exe")),
		Entry("abs", FString("/tmp/abs.exe")),
		Entry("drive", FString("C:/abs.exe")),
		Entry("climb", FString("y/../../up.exe")),
		Entry("back", FString("y\\app.exe")),
		Entry("nul", WithNul("y/a", "b")),
		Entry("ok/inner", FString("y/z/../inner.dll")),
	};
	GameInstance->G_Down_Load_program_refresh(List);

	// Every entry is queued, so a refused one is counted and fails like any download; it has no save path.
	const std::string Root = Project.Path("Saved/project/");
	const std::string Base = "http://127.0.0.1:9/Wexmoor/Windows/program/";
	std::vector<std::string> Urls;
	std::vector<std::string> SavePaths;
	for (int32 Index = 0; Index < GameInstance->DownLoadUrl.Num(); ++Index)
	{
		Urls.push_back(GameInstance->DownLoadUrl[Index].ToStdString());
		SavePaths.push_back(GameInstance->Downsavepath[Index].ToStdString());
	}
	EXPECT_EQ(Urls, (std::vector<std::string>{Base + "x/app.exe", Base + "abs", Base + "drive", Base + "climb", Base + "back",
						Base + "nul", Base + "ok/inner"}));
	EXPECT_EQ(SavePaths, (std::vector<std::string>{Root + "y/app.exe", Root + "/tmp/abs.exe", "", "", Root + "y/app.exe", "",
							 Root + "y/z/../inner.dll"}))
		<< "safe paths are queued as listed, with \\ as /";

	const std::vector<std::string> Refused = Log.MessagesContaining("----->>>UnsafeSavePath----->>>");
	const std::string Label = "Ucorv_GameInstance::G_Down_Load_program_refresh Corv:----->>>UnsafeSavePath----->>>";
	EXPECT_EQ(Refused, (std::vector<std::string>{Label + "drive----->>>C:/abs.exe", Label + "climb----->>>y/../../up.exe",
						   Label + "nul----->>>y/a\\0b"}))
		<< "a NUL is shown, not cutting the line";
	delete GameInstance;
}
