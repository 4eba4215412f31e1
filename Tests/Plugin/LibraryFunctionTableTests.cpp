/*
 * Checks the library as callers by name see it: first the table of registered functions with their
 * parameter names, types and passing modes, then real calls. For a call, FindFunction gives the
 * UFunction, FFunctionParams holds a parameter block for it, inputs are written by name,
 * ProcessEvent runs the function on the block, and results are read from that same block. The
 * names are plain strings to the compiler, so a renamed parameter shows up when these tests run.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "FunctionTableCheck.h"
#include "Misc/DateTime.h"
#include "TestProject.h"
#include "UObject/FunctionParams.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
UObject* LibraryDefault()
{
	return UDrovik_FunctionBPLibrary::StaticClass()->GetDefaultObject();
}
}

TEST(LibraryFunctionTableTest, AllFifteenFunctionsAreRegisteredInOrder)
{
	// Finishes class registration that is still pending, so it has to run before the class's
	// functions are looked at.
	ProcessNewlyLoadedUObjects();
	using namespace FunctionTable;
	using P = EPass;
	using K = EKind;
	// Rows run alphabetically with letter case ignored: BP_Delete_dir precedes BP_DeleteSomething
	// because "_" sorts before "s", and proofread_Project_Down_info follows Print_Log. A new
	// function belongs at its place in that order. A return value is written as the last
	// parameter, under the name ReturnValue.
	const std::vector<FFunction> Table = {
		{"BP_CopysSomething", K::Callable, {{"InFiles", "FString", P::Value}, {"ToFiles", "FString", P::Value},
			{"ReturnValue", "bool", P::Return}}},
		{"BP_Delete_dir", K::Callable, {{"DirPath", "FString", P::Value}, {"Deleteit", "bool", P::Out}}},
		{"BP_DeleteSomething", K::Callable, {{"DirPath", "FString", P::Value}, {"Deleteit", "bool", P::Out}}},
		{"BP_FindsAllDir", K::Callable, {{"DirPath", "FString", P::Value}, {"tempString", "TArray<FString>", P::Out}}},
		{"BP_FindsAllfile", K::Callable, {{"DirPath", "FString", P::Value}, {"Filter", "FString", P::Value},
			{"tempString", "TArray<FString>", P::Out}, {"Currentfolder", "bool", P::ConstValue}}},
		{"BP_FindsSomething", K::Callable, {{"DirPath", "FString", P::Value}, {"filenames", "FString", P::Value},
			{"Findit", "bool", P::Out}, {"outpath", "FString", P::Out}}},
		{"BP_HasEnoughSpace", K::Callable, {{"Input_MB", "int32", P::ConstRef}, {"ReturnValue", "bool", P::Return}}},
		{"C_FindsSomething", K::Reflected, {{"DirPath", "FString", P::Value}, {"filenames", "FString", P::Value},
			{"outpath", "FString", P::Out}, {"ReturnValue", "bool", P::Return}}},
		{"GetNowTime", K::CallablePure, {{"ReturnValue", "FString", P::Return}}},
		{"Load_Asset_DownLoadPaths", K::Callable, {{"Paths", "FString", P::Value},
			{"ExportDatas", "TArray<FDownLoadPaths>", P::Out}, {"ReturnValue", "FString", P::Return}}},
		{"Load_company_all_path", K::Callable, {{"InputPath", "FString", P::Value},
			{"ReturnValue", "TArray<int32>", P::Return}}},
		{"Load_Project_all_path", K::Callable, {{"InputPath", "FString", P::Value}, {"out_num", "FString", P::Out},
			{"ReturnValue", "TArray<FDownload_p_InfoSon>", P::Return}}},
		{"Print_Log", K::Callable, {{"inputstring", "FString", P::Value}}},
		{"proofread_Project_Down_info", K::Callable, {{"input_path", "FString", P::Value},
			{"InputDownInfos", "TArray<FDownload_p_InfoSon>", P::ConstRef},
			{"OutDownInfos", "TArray<FDownload_p_InfoSon>", P::Out}}},
		{"S_int_sort", K::Callable, {{"inputint", "TArray<int32>", P::ConstRef}, {"LargeToSmall", "bool", P::ConstRef},
			{"ReturnValue", "TArray<int32>", P::Return}}},
	};
	ExpectTable(UDrovik_FunctionBPLibrary::StaticClass(), Table, true);
}

TEST(LibraryFunctionTableTest, CallsByNameWriteOutParametersBack)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	UObject* Library = LibraryDefault();

	UFunction* FindsSomething = Library->FindFunction("BP_FindsSomething");
	ASSERT_NE(FindsSomething, nullptr);
	FFunctionParams Find(FindsSomething);
	Find.Get<FString>("DirPath") = "../../../corvessa/Saved/";
	Find.Get<FString>("filenames") = "APP.exe";
	// The old text must be replaced in the block itself. The search ignores letter case, so
	// "APP.exe" finds the file, and the path comes back with the spelling on the disk.
	Find.Get<FString>("outpath") = "stale";
	Library->ProcessEvent(FindsSomething, Find.GetData());
	EXPECT_TRUE(Find.Get<bool>("Findit"));
	EXPECT_EQ(Find.Get<FString>("outpath").ToStdString(), Project.Path("Saved/project/bin/app.exe"));

	UFunction* Proofread = Library->FindFunction("proofread_Project_Down_info");
	FFunctionParams Check(Proofread);
	Check.Get<FString>("input_path") = "../../../corvessa/Saved/project/";
	FDownload_p_InfoSon Present;
	Present.Down_save_path = "bin/app.exe";
	FDownload_p_InfoSon Absent;
	Absent.Down_Url = "program/gone.dll";
	Absent.Down_save_path = "bin/gone.dll";
	// bin/app.exe was written below input_path at the start and bin/gone.dll was not, so 2 entries
	// go in and the missing one comes out. Present has no Down_Url, which lets that field show
	// which entry was returned.
	Check.Get<TArray<FDownload_p_InfoSon>>("InputDownInfos") = {Present, Absent};
	Library->ProcessEvent(Proofread, Check.GetData());
	const TArray<FDownload_p_InfoSon>& Out = Check.Get<TArray<FDownload_p_InfoSon>>("OutDownInfos");
	ASSERT_EQ(Out.Num(), 1);
	EXPECT_EQ(Out[0].Down_Url.ToStdString(), "program/gone.dll");

	UFunction* Sort = Library->FindFunction("S_int_sort");
	FFunctionParams SortParams(Sort);
	SortParams.Get<TArray<int32>>("inputint") = {2, -7, 5};
	// True asks for falling order, so {2, -7, 5} comes back as {5, 2, -7}.
	SortParams.Get<bool>("LargeToSmall") = true;
	Library->ProcessEvent(Sort, SortParams.GetData());
	EXPECT_EQ(SortParams.Get<TArray<int32>>("ReturnValue"), (TArray<int32>{5, 2, -7}));

	UFunction* Now = Library->FindFunction("GetNowTime");
	FFunctionParams NowParams(Now);
	// The clock is fixed so that the text is known in advance: day 2, minute 4 and second 9 must
	// appear as 02, 04 and 09. The override stays in force until it is cleared with nullptr, which
	// happens before the check.
	FDateTime::OverrideNow([] { return FDateTime(2024, 11, 2, 13, 4, 9); });
	Library->ProcessEvent(Now, NowParams.GetData());
	FDateTime::OverrideNow(nullptr);
	EXPECT_EQ(NowParams.Get<FString>("ReturnValue").ToStdString(), "20241102130409");

	UFunction* AllFiles = Library->FindFunction("BP_FindsAllfile");
	FFunctionParams AllParams(AllFiles);
	AllParams.Get<FString>("DirPath") = "../../../corvessa/Saved/project/bin/";
	AllParams.Get<FString>("Filter") = "*.exe";
	// False lists the named folder alone and gives bare names, hence "app.exe" without a path. The
	// closing slash in DirPath makes the listing look inside bin instead of matching names in its
	// parent.
	AllParams.Get<bool>("Currentfolder") = false;
	Library->ProcessEvent(AllFiles, AllParams.GetData());
	EXPECT_EQ(AllParams.Get<TArray<FString>>("tempString"), (TArray<FString>{"app.exe"}));
}
