// Reflection records of the engine module's classes and record types.
#include "Camera/CameraComponent.h"
#include "Components/ActorComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/DataTable.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "TimerManager.h"
#include "UObject/Registration.h"

// The package path and a record's name together form a class path such as /Script/Engine.Pawn; the
// names are registered without their U, A or F prefix.
IMPLEMENT_PACKAGE(Engine, "/Script/Engine")

IMPLEMENT_STRUCT(FTableRowBase, "/Script/Engine", "TableRowBase", STRUCT_Native | STRUCT_BlueprintType)
void FTableRowBase::StaticRegisterNatives(FStructBuilder&)
{
}

IMPLEMENT_CLASS(UBlueprintFunctionLibrary, "/Script/Engine", "BlueprintFunctionLibrary")
void UBlueprintFunctionLibrary::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Function libraries offer static functions, so no instance is needed.
	Builder.ClassFlags(CLASS_Abstract);
}

IMPLEMENT_STRUCT(FTimerHandle, "/Script/Engine", "TimerHandle", STRUCT_Native | STRUCT_BlueprintType)
void FTimerHandle::StaticRegisterNatives(FStructBuilder&)
{
}

IMPLEMENT_CLASS(UActorComponent, "/Script/Engine", "ActorComponent")
void UActorComponent::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Only the bare base is flagged; the scene, capsule and camera components below register
	// without the flag and can be created.
	Builder.ClassFlags(CLASS_Abstract);
}

IMPLEMENT_CLASS(USceneComponent, "/Script/Engine", "SceneComponent")
void USceneComponent::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(UCapsuleComponent, "/Script/Engine", "CapsuleComponent")
void UCapsuleComponent::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(UCameraComponent, "/Script/Engine", "CameraComponent")
void UCameraComponent::StaticRegisterNatives(FClassBuilder&)
{
}

// With no abstract flag, the plain actor class passes the check in UWorld::SpawnActor.
IMPLEMENT_CLASS(AActor, "/Script/Engine", "Actor")
void AActor::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(APawn, "/Script/Engine", "Pawn")
void APawn::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Ties the class's config properties to the Game settings category.
	Builder.Config(TEXT("Game"));
}

IMPLEMENT_CLASS(AHUD, "/Script/Engine", "HUD")
void AHUD::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Transient keeps instances out of saved data, and NotPlaceable keeps them from being placed
	// in a level by hand.
	Builder.Config(TEXT("Game")).ClassFlags(CLASS_Transient | CLASS_NotPlaceable);
}

IMPLEMENT_CLASS(AGameModeBase, "/Script/Engine", "GameModeBase")
void AGameModeBase::StaticRegisterNatives(FClassBuilder& Builder)
{
	Builder.Config(TEXT("Game")).ClassFlags(CLASS_Transient | CLASS_NotPlaceable);
}

IMPLEMENT_CLASS(APlayerController, "/Script/Engine", "PlayerController")
void APlayerController::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Not transient, unlike the HUD and the game mode.
	Builder.Config(TEXT("Game")).ClassFlags(CLASS_NotPlaceable);
}

IMPLEMENT_CLASS(UWorld, "/Script/Engine", "World")
void UWorld::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(UGameInstance, "/Script/Engine", "GameInstance")
void UGameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	// The two event names must match the strings that UGameInstance::Init and Shutdown look up, so
	// rename both sides together. The empty parameter lists fit the null parameter block passed
	// there.
	Builder.Config(TEXT("Game"))
		.ClassFlags(CLASS_Transient)
		.Event<>(TEXT("ReceiveInit"), FUNC_None)
		.Event<>(TEXT("ReceiveShutdown"), FUNC_None);
}
