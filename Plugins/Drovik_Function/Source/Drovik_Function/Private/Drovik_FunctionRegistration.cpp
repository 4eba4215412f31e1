// Reflection records of the utility plugin: its package, the record types, the enum and the library class
// with its function table.
#include "Drovik_FunctionBPLibrary.h"
#include "UObject/Registration.h"

// Describes the plugin's types to the reflection system so that they can be reached by name. Each
// macro ties a C++ type to the package path, and the matching StaticRegisterNatives fills a
// builder with pairs of a text name and a member pointer. The compiler checks the pointer but not
// the text, so renaming a C++ member leaves the registered name as it was. A field or function
// added in the headers is absent from these tables until a row is added here.
IMPLEMENT_PACKAGE(Drovik_Function, "/Script/Drovik_Function")

IMPLEMENT_ENUM(ELocalDown_Asset_Type, "/Script/Drovik_Function", UEnum::ECppForm::Regular,
	{TEXT("Down_program_Json"), 0}, {TEXT("Down_program"), 1}, {TEXT("Down_Necessary_Json"), 2},
	{TEXT("Down_Necessary_Asset"), 3}, {TEXT("Down_Asset_Json"), 4}, {TEXT("Down_Asset_company"), 5},
	{TEXT("Down_Asset"), 6})

namespace
{
// Every field of the record types is public, editable and readable and writable by the user interface.
constexpr uint64 RecordField = CPF_Edit | CPF_BlueprintVisible | CPF_NativeAccessSpecifierPublic;
// Shared by all six record types below, so a flag changed here changes every one of them.
constexpr uint32 RecordType = STRUCT_Native | STRUCT_BlueprintType;
}

IMPLEMENT_STRUCT(FDownLoadPaths, "/Script/Drovik_Function", "DownLoadPaths", RecordType)
void FDownLoadPaths::StaticRegisterNatives(FStructBuilder& Builder)
{
	// The only record here with a base: the struct derives from FTableRowBase, and the Super link
	// records that parentage, which lets a data table accept it as a row type. The other records
	// have no base and so name none.
	Builder.Super(FTableRowBase::StaticStruct())
		.Property(TEXT("SelfName"), &FDownLoadPaths::SelfName, RecordField)
		.Property(TEXT("DownPath"), &FDownLoadPaths::DownPath, RecordField)
		.Property(TEXT("Company_ID"), &FDownLoadPaths::Company_ID, RecordField)
		.Property(TEXT("Asset_version"), &FDownLoadPaths::Asset_version, RecordField);
}

IMPLEMENT_STRUCT(FDownload_p_InfoSon, "/Script/Drovik_Function", "Download_p_InfoSon", RecordType)
void FDownload_p_InfoSon::StaticRegisterNatives(FStructBuilder& Builder)
{
	Builder.Property(TEXT("Down_Url"), &FDownload_p_InfoSon::Down_Url, RecordField)
		.Property(TEXT("Down_save_path"), &FDownload_p_InfoSon::Down_save_path, RecordField);
}

IMPLEMENT_STRUCT(FDownQueueNum, "/Script/Drovik_Function", "DownQueueNum", RecordType)
void FDownQueueNum::StaticRegisterNatives(FStructBuilder& Builder)
{
	Builder.Property(TEXT("DownID"), &FDownQueueNum::DownID, RecordField)
		.Property(TEXT("Down_Load_current_Num"), &FDownQueueNum::Down_Load_current_Num, RecordField)
		.Property(TEXT("Down_Load_Num"), &FDownQueueNum::Down_Load_Num, RecordField);
}

IMPLEMENT_STRUCT(FDownloadQueueInfoSon, "/Script/Drovik_Function", "DownloadQueueInfoSon", RecordType)
void FDownloadQueueInfoSon::StaticRegisterNatives(FStructBuilder& Builder)
{
	// Both fields are string arrays, unlike FDownload_p_InfoSon, which holds a single URL and save
	// path.
	Builder.Property(TEXT("DownLoadUrl"), &FDownloadQueueInfoSon::DownLoadUrl, RecordField)
		.Property(TEXT("Downsavepath"), &FDownloadQueueInfoSon::Downsavepath, RecordField);
}

IMPLEMENT_STRUCT(FDownloadQueueInfo, "/Script/Drovik_Function", "DownloadQueueInfo", RecordType)
void FDownloadQueueInfo::StaticRegisterNatives(FStructBuilder& Builder)
{
	// DownInfo is itself a record, held by value, so its two arrays are reached through this
	// field.
	Builder.Property(TEXT("DownID"), &FDownloadQueueInfo::DownID, RecordField)
		.Property(TEXT("DownInfo"), &FDownloadQueueInfo::DownInfo, RecordField);
}

IMPLEMENT_STRUCT(FDownLoadPathTarray, "/Script/Drovik_Function", "DownLoadPathTarray", RecordType)
void FDownLoadPathTarray::StaticRegisterNatives(FStructBuilder& Builder)
{
	// The elements are FDownLoadPaths records, so a field added to that type also shows up in each
	// element of this array.
	Builder.Property(TEXT("infos"), &FDownLoadPathTarray::infos, RecordField);
}

IMPLEMENT_CLASS(UDrovik_FunctionBPLibrary, "/Script/Drovik_Function", "Drovik_FunctionBPLibrary")
void UDrovik_FunctionBPLibrary::StaticRegisterNatives(FClassBuilder& Builder)
{
	using ThisClass = UDrovik_FunctionBPLibrary;
	// The names in braces go with the parameters by position, so they must follow the
	// declaration's order. Currentfolder carries CPF_ConstParm by hand because C++ drops the const
	// of a by-value parameter from the function's type, and the member pointer cannot supply it;
	// const references such as Input_MB keep theirs. C_FindsSomething has FUNC_None, so it is
	// registered but not offered as a Blueprint call, while GetNowTime is also pure and takes no
	// parameters, hence no name list.
	Builder
		.Function<&ThisClass::BP_CopysSomething>(TEXT("BP_CopysSomething"), FUNC_BlueprintCallable,
			{TEXT("InFiles"), TEXT("ToFiles")})
		.Function<&ThisClass::BP_Delete_dir>(TEXT("BP_Delete_dir"), FUNC_BlueprintCallable,
			{TEXT("DirPath"), TEXT("Deleteit")})
		.Function<&ThisClass::BP_DeleteSomething>(TEXT("BP_DeleteSomething"), FUNC_BlueprintCallable,
			{TEXT("DirPath"), TEXT("Deleteit")})
		.Function<&ThisClass::BP_FindsAllDir>(TEXT("BP_FindsAllDir"), FUNC_BlueprintCallable,
			{TEXT("DirPath"), TEXT("tempString")})
		.Function<&ThisClass::BP_FindsAllfile>(TEXT("BP_FindsAllfile"), FUNC_BlueprintCallable,
			{TEXT("DirPath"), TEXT("Filter"), TEXT("tempString"), {TEXT("Currentfolder"), CPF_ConstParm}})
		.Function<&ThisClass::BP_FindsSomething>(TEXT("BP_FindsSomething"), FUNC_BlueprintCallable,
			{TEXT("DirPath"), TEXT("filenames"), TEXT("Findit"), TEXT("outpath")})
		.Function<&ThisClass::BP_HasEnoughSpace>(TEXT("BP_HasEnoughSpace"), FUNC_BlueprintCallable, {TEXT("Input_MB")})
		.Function<&ThisClass::C_FindsSomething>(TEXT("C_FindsSomething"), FUNC_None,
			{TEXT("DirPath"), TEXT("filenames"), TEXT("outpath")})
		.Function<&ThisClass::GetNowTime>(TEXT("GetNowTime"), FUNC_BlueprintCallable | FUNC_BlueprintPure)
		.Function<&ThisClass::Load_Asset_DownLoadPaths>(TEXT("Load_Asset_DownLoadPaths"), FUNC_BlueprintCallable,
			{TEXT("Paths"), TEXT("ExportDatas")})
		.Function<&ThisClass::Load_company_all_path>(TEXT("Load_company_all_path"), FUNC_BlueprintCallable,
			{TEXT("InputPath")})
		.Function<&ThisClass::Load_Project_all_path>(TEXT("Load_Project_all_path"), FUNC_BlueprintCallable,
			{TEXT("InputPath"), TEXT("out_num")})
		.Function<&ThisClass::Print_Log>(TEXT("Print_Log"), FUNC_BlueprintCallable, {TEXT("inputstring")})
		.Function<&ThisClass::proofread_Project_Down_info>(TEXT("proofread_Project_Down_info"), FUNC_BlueprintCallable,
			{TEXT("input_path"), TEXT("InputDownInfos"), TEXT("OutDownInfos")})
		.Function<&ThisClass::S_int_sort>(TEXT("S_int_sort"), FUNC_BlueprintCallable,
			{TEXT("inputint"), TEXT("LargeToSmall")});
}
