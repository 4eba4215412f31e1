#include "Drovik_FunctionBPLibrary.h"
#include "Misc/DateTime.h"
#include "TestProject.h"
#include "UObject/FunctionParams.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// How a parameter is passed: by value, by constant value, by constant reference, as an out-parameter, or as the result.
enum class EPass
{
	Value,
	ConstValue,
	ConstRef,
	Out,
	Return,
};

struct FParam
{
	const char* Name;
	const char* CppType;
	EPass Pass;
};

struct FExpectedFunction
{
	const char* Name;
	std::vector<FParam> Params;
	bool bCallable;
	bool bPure;
};

uint64 FlagsOf(EPass Pass)
{
	switch (Pass)
	{
	case EPass::Value:
		return CPF_Parm;
	case EPass::ConstValue:
		return CPF_Parm | CPF_ConstParm;
	case EPass::ConstRef:
		return CPF_Parm | CPF_ConstParm | CPF_ReferenceParm;
	case EPass::Out:
		return CPF_Parm | CPF_OutParm | CPF_ReferenceParm;
	case EPass::Return:
		return CPF_Parm | CPF_OutParm | CPF_ReturnParm;
	}
	return CPF_None;
}

UObject* LibraryDefault()
{
	return UDrovik_FunctionBPLibrary::StaticClass()->GetDefaultObject();
}
}

TEST(LibraryFunctionTableTest, AllFifteenFunctionsAreRegisteredInOrder)
{
	ProcessNewlyLoadedUObjects();
	using P = EPass;
	const std::vector<FExpectedFunction> Table = {
		{"BP_CopysSomething", {{"InFiles", "FString", P::Value}, {"ToFiles", "FString", P::Value}, {"ReturnValue", "bool", P::Return}}, true, false},
		{"BP_Delete_dir", {{"DirPath", "FString", P::Value}, {"Deleteit", "bool", P::Out}}, true, false},
		{"BP_DeleteSomething", {{"DirPath", "FString", P::Value}, {"Deleteit", "bool", P::Out}}, true, false},
		{"BP_FindsAllDir", {{"DirPath", "FString", P::Value}, {"tempString", "TArray<FString>", P::Out}}, true, false},
		{"BP_FindsAllfile", {{"DirPath", "FString", P::Value}, {"Filter", "FString", P::Value},
			{"tempString", "TArray<FString>", P::Out}, {"Currentfolder", "bool", P::ConstValue}}, true, false},
		{"BP_FindsSomething", {{"DirPath", "FString", P::Value}, {"filenames", "FString", P::Value},
			{"Findit", "bool", P::Out}, {"outpath", "FString", P::Out}}, true, false},
		{"BP_HasEnoughSpace", {{"Input_MB", "int32", P::ConstRef}, {"ReturnValue", "bool", P::Return}}, true, false},
		{"C_FindsSomething", {{"DirPath", "FString", P::Value}, {"filenames", "FString", P::Value},
			{"outpath", "FString", P::Out}, {"ReturnValue", "bool", P::Return}}, false, false},
		{"GetNowTime", {{"ReturnValue", "FString", P::Return}}, true, true},
		{"Load_Asset_DownLoadPaths", {{"Paths", "FString", P::Value}, {"ExportDatas", "TArray<FDownLoadPaths>", P::Out},
			{"ReturnValue", "FString", P::Return}}, true, false},
		{"Load_company_all_path", {{"InputPath", "FString", P::Value}, {"ReturnValue", "TArray<int32>", P::Return}}, true, false},
		{"Load_Project_all_path", {{"InputPath", "FString", P::Value}, {"out_num", "FString", P::Out},
			{"ReturnValue", "TArray<FDownload_p_InfoSon>", P::Return}}, true, false},
		{"Print_Log", {{"inputstring", "FString", P::Value}}, true, false},
		{"proofread_Project_Down_info", {{"input_path", "FString", P::Value},
			{"InputDownInfos", "TArray<FDownload_p_InfoSon>", P::ConstRef},
			{"OutDownInfos", "TArray<FDownload_p_InfoSon>", P::Out}}, true, false},
		{"S_int_sort", {{"inputint", "TArray<int32>", P::ConstRef}, {"LargeToSmall", "bool", P::ConstRef},
			{"ReturnValue", "TArray<int32>", P::Return}}, true, false},
	};

	const TArray<UFunction*>& Functions = UDrovik_FunctionBPLibrary::StaticClass()->GetOwnFunctions();
	ASSERT_EQ(Functions.Num(), static_cast<int32>(Table.size()));
	for (size_t Index = 0; Index < Table.size(); ++Index)
	{
		const FExpectedFunction& Expected = Table[Index];
		const UFunction* Function = Functions[static_cast<int32>(Index)];
		ASSERT_EQ(Function->GetName().ToStdString(), Expected.Name) << "function " << Index;
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Static | FUNC_Final | FUNC_Native | FUNC_Public)) << Expected.Name;
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Event | FUNC_BlueprintEvent | FUNC_Private)) << Expected.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable), Expected.bCallable) << Expected.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), Expected.bPure) << Expected.Name;
		EXPECT_NE(Function->GetNativeFunc(), nullptr) << Expected.Name;

		const TArray<FProperty*>& Params = Function->GetOwnProperties();
		ASSERT_EQ(Params.Num(), static_cast<int32>(Expected.Params.size())) << Expected.Name;
		bool bHasOut = false;
		for (size_t Param = 0; Param < Expected.Params.size(); ++Param)
		{
			const FParam& Want = Expected.Params[Param];
			const FProperty* Got = Params[static_cast<int32>(Param)];
			EXPECT_EQ(Got->GetName().ToStdString(), Want.Name) << Expected.Name;
			EXPECT_EQ(Got->GetCPPType().ToStdString(), Want.CppType) << Expected.Name << "." << Want.Name;
			EXPECT_EQ(Got->GetPropertyFlags(), FlagsOf(Want.Pass)) << Expected.Name << "." << Want.Name;
			bHasOut |= Want.Pass == EPass::Out || Want.Pass == EPass::Return;
		}
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasOutParms), bHasOut) << Expected.Name;
	}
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
	Check.Get<TArray<FDownload_p_InfoSon>>("InputDownInfos") = {Present, Absent};
	Library->ProcessEvent(Proofread, Check.GetData());
	const TArray<FDownload_p_InfoSon>& Out = Check.Get<TArray<FDownload_p_InfoSon>>("OutDownInfos");
	ASSERT_EQ(Out.Num(), 1);
	EXPECT_EQ(Out[0].Down_Url.ToStdString(), "program/gone.dll");

	UFunction* Sort = Library->FindFunction("S_int_sort");
	FFunctionParams SortParams(Sort);
	SortParams.Get<TArray<int32>>("inputint") = {2, -7, 5};
	SortParams.Get<bool>("LargeToSmall") = true;
	Library->ProcessEvent(Sort, SortParams.GetData());
	EXPECT_EQ(SortParams.Get<TArray<int32>>("ReturnValue"), (TArray<int32>{5, 2, -7}));

	UFunction* Now = Library->FindFunction("GetNowTime");
	FFunctionParams NowParams(Now);
	FDateTime::OverrideNow([] { return FDateTime(2024, 11, 2, 13, 4, 9); });
	Library->ProcessEvent(Now, NowParams.GetData());
	FDateTime::OverrideNow(nullptr);
	EXPECT_EQ(NowParams.Get<FString>("ReturnValue").ToStdString(), "20241102130409");

	UFunction* AllFiles = Library->FindFunction("BP_FindsAllfile");
	FFunctionParams AllParams(AllFiles);
	AllParams.Get<FString>("DirPath") = "../../../corvessa/Saved/project/bin/";
	AllParams.Get<FString>("Filter") = "*.exe";
	AllParams.Get<bool>("Currentfolder") = false;
	Library->ProcessEvent(AllFiles, AllParams.GetData());
	EXPECT_EQ(AllParams.Get<TArray<FString>>("tempString"), (TArray<FString>{"app.exe"}));
}
