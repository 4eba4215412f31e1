// Reflection records of the engine module's classes and record types.
#include "Engine/DataTable.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/Registration.h"

IMPLEMENT_PACKAGE(Engine, "/Script/Engine")

IMPLEMENT_STRUCT(FTableRowBase, "/Script/Engine", "TableRowBase", STRUCT_Native | STRUCT_BlueprintType)
void FTableRowBase::StaticRegisterNatives(FStructBuilder&)
{
}

IMPLEMENT_CLASS(UBlueprintFunctionLibrary, "/Script/Engine", "BlueprintFunctionLibrary")
void UBlueprintFunctionLibrary::StaticRegisterNatives(FClassBuilder& Builder)
{
	Builder.ClassFlags(CLASS_Abstract);
}
