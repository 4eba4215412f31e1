#pragma once

#include "CoreTypes.h"

// Flags the reflection records for classes, structs, functions and properties. The user interface decides
// from them what it may call, read and write.
enum EClassFlags : uint32
{
	CLASS_None = 0,
	CLASS_Abstract = 1u << 0,
	CLASS_Native = 1u << 1,
	CLASS_Transient = 1u << 2,
	CLASS_NotPlaceable = 1u << 3,
	CLASS_Config = 1u << 4,
	CLASS_BlueprintType = 1u << 5,
};

enum EStructFlags : uint32
{
	STRUCT_NoFlags = 0,
	STRUCT_Native = 1u << 0,
	STRUCT_BlueprintType = 1u << 1,
};

enum EFunctionFlags : uint32
{
	FUNC_None = 0,
	FUNC_Final = 1u << 0,
	FUNC_Native = 1u << 1,
	FUNC_Static = 1u << 2,
	FUNC_Public = 1u << 3,
	FUNC_Private = 1u << 4,
	FUNC_Event = 1u << 5,
	FUNC_BlueprintEvent = 1u << 6,
	FUNC_BlueprintCallable = 1u << 7,
	FUNC_BlueprintPure = 1u << 8,
	FUNC_HasOutParms = 1u << 9,
};

enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 1ull << 0,                     // editable in the editor (defaults and instances)
	CPF_BlueprintVisible = 1ull << 1,         // the user interface can read it
	CPF_BlueprintReadOnly = 1ull << 2,        // ... and not write it
	CPF_Parm = 1ull << 3,
	CPF_OutParm = 1ull << 4,
	CPF_ReturnParm = 1ull << 5,
	CPF_ConstParm = 1ull << 6,
	CPF_ReferenceParm = 1ull << 7,
	CPF_InstancedReference = 1ull << 8,
	CPF_EditConst = 1ull << 9,
	CPF_DisableEditOnTemplate = 1ull << 10,
	CPF_DisableEditOnInstance = 1ull << 11,
	CPF_NativeAccessSpecifierPublic = 1ull << 12,
	CPF_NativeAccessSpecifierPrivate = 1ull << 13,
	CPF_Transient = 1ull << 14,
};

enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_ClassDefaultObject = 1u << 0,
	RF_DefaultSubObject = 1u << 1,
	RF_Transient = 1u << 2,
};

class UClass;
class FClassBuilder;

// Declares the reflection hooks of a class: its base as Super, its class object, and the routine that
// records its properties and functions (defined in the module's registration source, so it may name
// private members).
#define DECLARE_CLASS(TClass, TSuperClass)                \
public:                                                   \
	using Super = TSuperClass;                            \
	using ThisClass = TClass;                             \
	static UClass* StaticClass();                         \
	static void StaticRegisterNatives(FClassBuilder& Builder);

class UScriptStruct;
class FStructBuilder;

#define DECLARE_STRUCT(TStruct)                          \
	static UScriptStruct* StaticStruct();                \
	static void StaticRegisterNatives(FStructBuilder& Builder);
