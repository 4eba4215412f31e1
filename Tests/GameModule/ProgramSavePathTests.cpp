// Save paths from the package list must stay below the install root.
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

TEST(ContainedRelativePath, DecidesWhetherAPathStaysBelowItsFolder)
{
	struct FCase
	{
		FString Path;
		bool bContained;
	};
	const FCase Cases[] = {
		{FString("app.exe"), true},
		{FString("Wexmoor/Brannoch.exe"), true},
		{FString("a/./b//c.txt"), true},
		{FString("a/../b.txt"), true},
		{FString("a/b/../../c.txt"), true},
		{FString("..data/x"), true},          // a name that begins with dots is a name
		{FString("a/.."), true},              // the folder itself
		{FString(""), true},
		{FString("../x"), false},
		{FString(".."), false},
		{FString("a/../../x"), false},
		{FString("a/b/../../../x"), false},
		{FString("/etc/passwd"), false},
		{FString("//server/share/x"), false},
		{FString("C:/Windows/x.dll"), false},
		{FString("c:x.dll"), false},
		{FString("z:"), false},
		{FString("a\\b.txt"), false},
		{FString("..\\x"), false},
		{WithNul("a.txt", ".exe"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CorvPathSafety::IsContainedRelativePath(Case.Path), Case.bContained) << '"' << *Case.Path << '"';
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

	const std::string Root = Project.Path("Saved/project/");
	ASSERT_EQ(GameInstance->Downsavepath.Num(), 2);
	EXPECT_EQ(GameInstance->DownLoadUrl[0].ToStdString(), "http://127.0.0.1:9/Wexmoor/Windows/program/x/app.exe");
	EXPECT_EQ(GameInstance->Downsavepath[0].ToStdString(), Root + "y/app.exe");
	EXPECT_EQ(GameInstance->DownLoadUrl[1].ToStdString(), "http://127.0.0.1:9/Wexmoor/Windows/program/ok/inner");
	EXPECT_EQ(GameInstance->Downsavepath[1].ToStdString(), Root + "y/z/../inner.dll") << "queued as listed";

	const std::vector<std::string> Refused = Log.MessagesContaining("----->>>UnsafeSavePath----->>>");
	const std::string Label = "Ucorv_GameInstance::G_Down_Load_program_refresh Corv:----->>>UnsafeSavePath----->>>";
	EXPECT_EQ(Refused, (std::vector<std::string>{Label + "abs----->>>/tmp/abs.exe", Label + "drive----->>>C:/abs.exe",
						   Label + "climb----->>>y/../../up.exe", Label + "back----->>>y\\app.exe",
						   Label + "nul----->>>y/a\\0b"}))
		<< "a NUL is shown, not cutting the line";
	delete GameInstance;
}
