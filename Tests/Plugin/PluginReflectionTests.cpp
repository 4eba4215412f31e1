/*
 * Checks what the engine's reflection knows about the plugin: its records, its enum and its
 * function library, each looked up by path. RecordType finds a record's type and FReflectedValue
 * builds a live value from it without using the C++ constructor directly, so defaults and copies
 * are tested the way the editor and Blueprints meet them. The names, their order and their flags
 * are compared exactly, so a change to a declaration in the plugin shows up here.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "UObject/FunctionParams.h"
#include "UObject/ScriptStruct.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Paths are package, dot, name, as in /Script/Drovik_Function.DownLoadPaths; reflected names leave
// out the F or U prefix of the C++ type.
const char* const Package = "/Script/Drovik_Function";

// The registration test checks this result for null. FReflectedValue uses it at once, so the name
// given must be that of a registered record.
UScriptStruct* RecordType(const char* Name)
{
	return FindStructByPath(FString(Package) + "." + Name);
}

// Constructs a record through the reflection, as the user interface does for a new list element.
struct FReflectedValue
{
	// The memory is raw until InitializeStruct has run. Its size is known only at run time, and
	// the 16-byte alignment covers any record that needs no more than that.
	explicit FReflectedValue(UScriptStruct* InStruct) : Struct(InStruct), Storage(new (std::align_val_t(16)) unsigned char[Struct->GetStructureSize()])
	{
		Struct->InitializeStruct(Storage);
	}
	~FReflectedValue()
	{
		// The fields have to be destroyed before the memory goes, since strings and arrays own
		// memory of their own. The delete must name the same alignment as the new.
		Struct->DestroyStruct(Storage);
		::operator delete[](Storage, std::align_val_t(16));
	}
	// T has to be the field's own C++ type, because the address is used as a T, and the name must
	// exist in the record. The reference is valid only as long as this object lives.
	template <typename T>
	T& Field(const char* Name) { return *Struct->FindPropertyByName(Name)->ContainerPtrToValuePtr<T>(Storage); }

	// Must stay declared before Storage: members are initialized in this order, and the size of
	// the storage is taken from Struct.
	UScriptStruct* Struct;
	unsigned char* Storage;
};
}

TEST(PluginReflectionTest, RecordTypesAreRegisteredWithTheirFieldsAndFlags)
{
	// Registers types that are still waiting, so that the lookups by path below can find them.
	ProcessNewlyLoadedUObjects();
	struct FCase
	{
		const char* Name;
		std::vector<std::string> Fields;
	};
	// Fields stand in the order of their declaration and are compared as a whole list, so adding,
	// dropping, renaming or moving one fails the test.
	const FCase Cases[] = {
		{"DownLoadPaths", {"SelfName", "DownPath", "Company_ID", "Asset_version"}},
		{"Download_p_InfoSon", {"Down_Url", "Down_save_path"}},
		{"DownQueueNum", {"DownID", "Down_Load_current_Num", "Down_Load_Num"}},
		{"DownloadQueueInfoSon", {"DownLoadUrl", "Downsavepath"}},
		{"DownloadQueueInfo", {"DownID", "DownInfo"}},
		{"DownLoadPathTarray", {"infos"}},
	};
	for (const FCase& Case : Cases)
	{
		UScriptStruct* Struct = RecordType(Case.Name);
		ASSERT_NE(Struct, nullptr) << Case.Name;
		EXPECT_TRUE(Struct->GetStructFlags() & STRUCT_BlueprintType) << Case.Name;
		std::vector<std::string> Fields;
		// Only the record's own fields are walked, so nothing inherited from TableRowBase would
		// appear in the list for DownLoadPaths.
		for (const FProperty* Field : Struct->GetOwnProperties())
		{
			Fields.push_back(Field->GetName().ToStdString());
			// Together with the next check this means a field can be edited in the editor and both
			// read and written in Blueprints.
			EXPECT_TRUE(Field->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << Case.Name << "." << Fields.back();
			EXPECT_FALSE(Field->HasAnyPropertyFlags(CPF_BlueprintReadOnly)) << Case.Name << "." << Fields.back();
		}
		EXPECT_EQ(Fields, Case.Fields) << Case.Name;
	}
	// This base is what lets the engine use the record as a row of a data table.
	EXPECT_EQ(RecordType("DownLoadPaths")->GetSuperStruct()->GetName().ToStdString(), "TableRowBase");
	EXPECT_EQ(RecordType("DownloadQueueInfo")->FindPropertyByName("DownInfo")->GetCPPType().ToStdString(),
		"FDownloadQueueInfoSon");
	EXPECT_EQ(RecordType("DownLoadPathTarray")->FindPropertyByName("infos")->GetCPPType().ToStdString(),
		"TArray<FDownLoadPaths>");
}

TEST(PluginReflectionTest, ReflectedConstructionGivesTheDeclaredDefaults)
{
	FReflectedValue Paths(RecordType("DownLoadPaths"));
	EXPECT_TRUE(Paths.Field<FString>("SelfName").IsEmpty());
	EXPECT_TRUE(Paths.Field<FString>("DownPath").IsEmpty());
	EXPECT_EQ(Paths.Field<int32>("Company_ID"), -1);
	// The default belongs to a newly made record only; the asset list reader gives an empty
	// version when the key is missing.
	EXPECT_EQ(Paths.Field<FString>("Asset_version").ToStdString(), "1.1.001");

	FReflectedValue Queue(RecordType("DownQueueNum"));
	// The storage comes from a plain new and isn't cleared, so these zeros have to come from
	// InitializeStruct.
	EXPECT_EQ(Queue.Field<int32>("DownID"), 0);
	EXPECT_EQ(Queue.Field<int32>("Down_Load_current_Num"), 0);
	EXPECT_EQ(Queue.Field<int32>("Down_Load_Num"), 0);

	FReflectedValue Info(RecordType("DownloadQueueInfo"));
	EXPECT_EQ(Info.Field<int32>("DownID"), 0);
	EXPECT_TRUE(Info.Field<FDownloadQueueInfoSon>("DownInfo").DownLoadUrl.IsEmpty());
	EXPECT_TRUE(Info.Field<FDownloadQueueInfoSon>("DownInfo").Downsavepath.IsEmpty());

	// A new list element made through the list's element type.
	const FProperty* Infos = RecordType("DownLoadPathTarray")->FindPropertyByName("infos");
	// The inner property describes one element of the array, and its struct must carry the same
	// defaults as the record found by name.
	FReflectedValue Element(Infos->GetInner()->GetStruct());
	EXPECT_EQ(Element.Field<FString>("Asset_version").ToStdString(), "1.1.001");
}

TEST(PluginReflectionTest, ReflectedCopyIsDeep)
{
	FReflectedValue Source(RecordType("DownLoadPathTarray"));
	FDownLoadPaths Entry;
	Entry.SelfName = "a.png";
	Source.Field<TArray<FDownLoadPaths>>("infos").Add(Entry);

	FReflectedValue Copy(RecordType("DownLoadPathTarray"));
	// Copies over a value that is already initialized, as both sides must be before the call.
	Copy.Struct->CopyScriptStruct(Copy.Storage, Source.Storage);
	// If the two arrays or their strings shared memory, this change would show up in Source.
	Copy.Field<TArray<FDownLoadPaths>>("infos")[0].SelfName = "changed";
	EXPECT_EQ(Source.Field<TArray<FDownLoadPaths>>("infos")[0].SelfName.ToStdString(), "a.png");

	// The same rule for a plain C++ copy of the list, which doesn't go through the reflection.
	TArray<FDownLoadPaths> List{Entry};
	TArray<FDownLoadPaths> ListCopy = List;
	ListCopy[0].SelfName = "other";
	EXPECT_EQ(List[0].SelfName.ToStdString(), "a.png");
}

TEST(PluginReflectionTest, EnumHasSevenBareNamesInOneByte)
{
	UEnum* Enum = FindEnumByPath(FString(Package) + ".ELocalDown_Asset_Type");
	ASSERT_EQ(Enum, StaticEnum<ELocalDown_Asset_Type>());
	EXPECT_EQ(sizeof(ELocalDown_Asset_Type), 1u);
	EXPECT_EQ(Enum->GetUnderlyingSize(), 1);
	// Regular stands for a plain enum, not an enum class, so the names below carry no
	// "ELocalDown_Asset_Type::" in front.
	EXPECT_EQ(Enum->GetCppForm(), UEnum::ECppForm::Regular);
	EXPECT_FALSE(Enum->HasDisplayNames());
	const char* Names[] = {"Down_program_Json", "Down_program", "Down_Necessary_Json", "Down_Necessary_Asset",
		"Down_Asset_Json", "Down_Asset_company", "Down_Asset"};
	// Exactly seven also means that no extra _MAX entry is counted.
	ASSERT_EQ(Enum->NumEnums(), 7);
	for (int32 Index = 0; Index < 7; ++Index)
	{
		EXPECT_EQ(Enum->GetNameByIndex(Index).ToStdString(), Names[Index]);
		// The value equals the position, so Down_Asset is 6. A name put in the middle would shift
		// all later values and fail here.
		EXPECT_EQ(Enum->GetValueByIndex(Index), Index);
	}
}

TEST(PluginReflectionTest, LibraryClassAndReadersAreRegistered)
{
	UClass* Library = FindClassByPath(FString(Package) + ".Drovik_FunctionBPLibrary");
	ASSERT_EQ(Library, UDrovik_FunctionBPLibrary::StaticClass());
	EXPECT_EQ(Library->GetSuperClass()->GetName().ToStdString(), "BlueprintFunctionLibrary");
	EXPECT_TRUE(Library->GetOwnProperties().IsEmpty());

	UFunction* Reader = Library->FindFunctionByName("Load_Project_all_path");
	ASSERT_NE(Reader, nullptr);
	EXPECT_TRUE(Reader->HasAllFunctionFlags(FUNC_Static | FUNC_Final | FUNC_Native | FUNC_Public | FUNC_BlueprintCallable));
	// A function that isn't pure gets execution pins in Blueprints, so it runs when the flow
	// reaches it and not each time its result is read.
	EXPECT_FALSE(Reader->HasAnyFunctionFlags(FUNC_BlueprintPure));
	const TArray<FProperty*>& Params = Reader->GetOwnProperties();
	// The return value counts as a parameter and comes last, which makes three for a function with
	// two arguments.
	ASSERT_EQ(Params.Num(), 3);
	EXPECT_EQ(Params[0]->GetName().ToStdString(), "InputPath");
	EXPECT_FALSE(Params[0]->HasAnyPropertyFlags(CPF_OutParm | CPF_ReferenceParm));
	EXPECT_EQ(Params[1]->GetName().ToStdString(), "out_num");
	// The version text goes back through this reference, so both flags are needed for Blueprints
	// to show it as an output.
	EXPECT_TRUE(Params[1]->HasAllPropertyFlags(CPF_OutParm | CPF_ReferenceParm));
	EXPECT_EQ(Params[2]->GetName().ToStdString(), "ReturnValue");
	EXPECT_EQ(Params[2]->GetCPPType().ToStdString(), "TArray<FDownload_p_InfoSon>");
}
