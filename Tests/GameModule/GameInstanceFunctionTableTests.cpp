/*
 * Pins the reflected interface of the game instance, so that a renamed function, a changed
 * parameter or a different call kind fails here and not in content that binds by name. The
 * expected functions are written out as a table of name, kind and parameters, and ExpectTable
 * compares it with the registered class. A second pass looks up three functions by name and checks
 * the width of one parameter.
 */
#include "FunctionTableCheck.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <gtest/gtest.h>

// The 24 functions of the game instance as the user interface and the reflection see them: what the content
// may call, what only the reflection may invoke by name, and the three events the content gives bodies.
// Every parameter is a read-only reference unless it is an out-parameter.
TEST(GameInstanceFunctionTableTest, AllTwentyFourFunctionsAreRegisteredInOrder)
{
	ProcessNewlyLoadedUObjects();
	using namespace FunctionTable;
	using P = EPass;
	using K = EKind;
	const std::vector<FParam> CompanyStep = {{"WebCompanyID", "int32", P::ConstRef},
		{"Downtype", "ELocalDown_Asset_Type", P::ConstRef}, {"down_error", "bool", P::ConstRef}};
	// Rows are sorted by name without regard to case, so G_program_Stop comes before
	// G_Project_path, and a new function belongs at its sorted place. A return value is listed
	// like a parameter, under the name ReturnValue.
	const std::vector<FFunction> Table = {
		{"BP_Init", K::Event, {}},
		{"BP_Refresh_Down_Loading_assets", K::Event, {{"AllNum", "int32", P::ConstRef},
			{"currentNum", "int32", P::ConstRef}, {"current_company", "int32", P::ConstRef},
			{"All_company", "int32", P::ConstRef}}},
		{"BP_Refresh_Down_Loading_program", K::Event, {{"AllNum", "int32", P::ConstRef},
			{"currentNum", "int32", P::ConstRef}}},
		{"G_Copy_User_info", K::Reflected, {}},
		{"G_Down_Load_Asset", K::Reflected, {}},
		{"G_Down_Load_Asset_1", K::Reflected, {{"down_error", "bool", P::ConstRef}}},
		{"G_Down_Load_Asset_Company", K::Reflected, CompanyStep},
		{"G_Down_Load_Asset_Company_2", K::Reflected, CompanyStep},
		{"G_Down_Load_Asset_Http", K::Reflected, CompanyStep},
		{"G_Down_Load_necessary_Asset", K::Reflected, {}},
		{"G_Down_Load_necessary_Asset_1", K::Reflected, {}},
		{"G_Down_Load_necessary_Asset_Http", K::Reflected, {}},
		{"G_Down_Load_program", K::Callable, {}},
		{"G_Down_Load_program_1", K::Reflected, {}},
		{"G_Down_Load_program_Http", K::Callable, {}},
		{"G_Down_Load_program_refresh", K::Reflected, {{"input_path", "TArray<FDownload_p_InfoSon>", P::ConstRef}}},
		{"G_Move_User_info", K::Reflected, {}},
		{"G_program_Detection", K::Callable, {{"ReturnValue", "bool", P::Return}}},
		{"G_program_Start", K::Callable, {}},
		{"G_program_Stop", K::Callable, {}},
		{"G_program_Window_close", K::Callable, {{"ReturnValue", "bool", P::Return}}},
		{"G_Project_path", K::Reflected, {{"ReturnValue", "FString", P::Return}}},
		{"G_Project_path_3D", K::Reflected, {{"ReturnValue", "FString", P::Return}}},
		{"G_proofread_Asset_Down_info", K::Reflected, {{"LocalDownInfos", "TArray<FDownLoadPaths>", P::ConstRef},
			{"WebDownInfos", "TArray<FDownLoadPaths>", P::ConstRef}, {"inputCompanyID", "int32", P::ConstRef},
			{"OutDownInfos", "TArray<FDownLoadPaths>", P::Out}}},
	};
	ExpectTable(Ucorv_GameInstance::StaticClass(), Table, false);
	for (const char* Step : {"G_Down_Load_Asset_Company", "G_Down_Load_Asset_Company_2", "G_Down_Load_Asset_Http"})
	{
		const UFunction* Function = Ucorv_GameInstance::StaticClass()->FindFunctionByName(Step);
		ASSERT_NE(Function, nullptr) << Step;
		// Index 1 is Downtype, after WebCompanyID. The width affects what follows: after a
		// four-byte integer, a one-byte type puts down_error at offset 5, while a four-byte one
		// would move it to 8 and break callers that lay out the arguments themselves.
		EXPECT_EQ(Function->GetOwnProperties()[1]->GetSize(), 1) << Step << ": the download type is one byte";
	}
}
