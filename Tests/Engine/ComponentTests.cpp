/*
 * Checks how actors own and attach components, and how class settings pass to subclasses. A test
 * pawn builds a capsule root and a camera in its constructor, and spawning it in a playing world
 * shows the names, owners, attachment links and relative transforms that result. A second test
 * tries attachments that must be refused, then moves a camera below another actor's capsule and
 * destroys that actor. The last one looks up framework and test classes by path and compares their
 * config name and flags.
 */
#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Registration.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Each value differs from the default, so a transform that attaching reset to zero offset or unit
// scale would show up in the comparisons.
const FVector CameraOffset(10.0, -20.0, 30.0);
const FRotator CameraTilt(-15.0, 90.0, 0.0);
const FVector CameraScale(2.0, 2.0, 0.5);

// A pawn built the way a game's pawn is: a capsule as root and a camera attached to it.
class AComponentTestPawn : public APawn
{
	DECLARE_CLASS(AComponentTestPawn, APawn)
public:
	AComponentTestPawn()
	{
		// The order of creation matters to the tests: the capsule is expected at index 0 of
		// GetComponents and the camera at index 1.
		Capsule = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Capsule"));
		SetRootComponent(Capsule);
		Camera = CreateDefaultSubobject<UCameraComponent>(TEXT("Camera"));
		// The relative transform is set before attaching, so the tests can tell whether
		// AttachToComponent preserves values that are already there.
		Camera->RelativeLocation = CameraOffset;
		Camera->RelativeRotation = CameraTilt;
		Camera->RelativeScale3D = CameraScale;
		// GetRootComponent gives the capsule here because SetRootComponent ran first; before that
		// call there would be no capsule to attach to.
		Camera->AttachToComponent(GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
	}

	UCapsuleComponent* Capsule = nullptr;
	UCameraComponent* Camera = nullptr;
};

// Adds nothing to AHUD, so the transient and not-placeable flags found on this class can come from
// its parent alone.
class AComponentTestHUD : public AHUD
{
	DECLARE_CLASS(AComponentTestHUD, AHUD)
};
}

// The registered names drop the leading A of the C++ class, so AComponentTestPawn is found as
// /Script/ComponentTests.ComponentTestPawn.
IMPLEMENT_PACKAGE(ComponentTests, "/Script/ComponentTests")
IMPLEMENT_CLASS(AComponentTestPawn, "/Script/ComponentTests", "ComponentTestPawn")
void AComponentTestPawn::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(AComponentTestHUD, "/Script/ComponentTests", "ComponentTestHUD")
void AComponentTestHUD::StaticRegisterNatives(FClassBuilder&)
{
}

TEST(ComponentTest, DefaultSubobjectsAreNamedOwnedAndAttachedKeepingTheirRelativeTransform)
{
	// The test owns the world through the unique_ptr, so the actors are used just while it is in
	// scope.
	std::unique_ptr<UWorld> World(NewObject<UWorld>());
	World->BeginPlay();
	AComponentTestPawn* Pawn = World->SpawnActor<AComponentTestPawn>();
	ASSERT_NE(Pawn, nullptr);

	ASSERT_EQ(Pawn->GetComponents().Num(), 2);
	EXPECT_EQ(Pawn->GetComponents()[0], Pawn->Capsule);
	EXPECT_EQ(Pawn->GetComponents()[1], Pawn->Camera);
	EXPECT_EQ(Pawn->Capsule->GetName().ToStdString(), "Capsule");
	EXPECT_EQ(Pawn->Camera->GetName().ToStdString(), "Camera");
	EXPECT_EQ(Pawn->Camera->GetOuter(), Pawn);
	EXPECT_EQ(Pawn->Camera->GetOwner(), Pawn);
	EXPECT_EQ(Pawn->Camera->GetWorld(), World.get());
	EXPECT_TRUE(Pawn->Camera->HasAnyFlags(RF_DefaultSubObject));

	EXPECT_EQ(Pawn->GetRootComponent(), Pawn->Capsule);
	// The root has no parent, while the camera's link is checked from both ends: its parent
	// pointer and the capsule's list of children.
	EXPECT_EQ(Pawn->Capsule->GetAttachParent(), nullptr);
	EXPECT_EQ(Pawn->Camera->GetAttachParent(), Pawn->Capsule);
	EXPECT_TRUE(Pawn->Camera->GetAttachSocketName().IsEmpty());
	EXPECT_EQ(Pawn->Capsule->GetAttachChildren().Num(), 1);
	EXPECT_EQ(Pawn->Camera->RelativeLocation, CameraOffset) << "attaching must keep the relative location";
	EXPECT_EQ(Pawn->Camera->RelativeRotation, CameraTilt) << "attaching must keep the relative rotation";
	EXPECT_EQ(Pawn->Camera->RelativeScale3D, CameraScale) << "attaching must keep the relative scale";
	EXPECT_EQ(Pawn->Capsule->RelativeScale3D, FVector(1.0, 1.0, 1.0)) << "default scale is one";

	const FAttachmentTransformRules& Rules = FAttachmentTransformRules::KeepRelativeTransform;
	EXPECT_EQ(Rules.LocationRule, EAttachmentRule::KeepRelative);
	EXPECT_EQ(Rules.RotationRule, EAttachmentRule::KeepRelative);
	EXPECT_EQ(Rules.ScaleRule, EAttachmentRule::KeepRelative);
	EXPECT_FALSE(Rules.bWeldSimulatedBodies);

	AComponentTestPawn* Other = World->SpawnActor<AComponentTestPawn>();
	EXPECT_NE(Other->Camera, Pawn->Camera) << "each actor owns its own components";
	// The class default object is not spawned into the world, yet it must carry the same two
	// components as a spawned pawn.
	AComponentTestPawn* Default = AComponentTestPawn::StaticClass()->GetDefaultObject<AComponentTestPawn>();
	EXPECT_EQ(Default->GetComponents().Num(), 2) << "the class default object is built by the same constructor";
}

TEST(ComponentTest, AttachmentRefusesLoopsAndUnlinksWhenAComponentGoes)
{
	std::unique_ptr<UWorld> World(NewObject<UWorld>());
	World->BeginPlay();
	AComponentTestPawn* Pawn = World->SpawnActor<AComponentTestPawn>();
	// The constructor already hung the camera below the capsule, so this call would close a loop.
	// Attaching to itself or to null must be refused in the same way, each returning false and
	// leaving the capsule without a parent.
	EXPECT_FALSE(Pawn->Capsule->AttachToComponent(Pawn->Camera, FAttachmentTransformRules::KeepRelativeTransform))
		<< "a component cannot hang below its own child";
	EXPECT_FALSE(Pawn->Capsule->AttachToComponent(Pawn->Capsule, FAttachmentTransformRules::KeepRelativeTransform));
	EXPECT_FALSE(Pawn->Capsule->AttachToComponent(nullptr, FAttachmentTransformRules::KeepRelativeTransform));
	EXPECT_EQ(Pawn->Capsule->GetAttachParent(), nullptr);

	// Attached across actors: when the parent's actor goes, the child is left unattached, not dangling.
	AComponentTestPawn* Holder = World->SpawnActor<AComponentTestPawn>();
	// The camera still belongs to Pawn and only its attachment moves to Holder. It must therefore
	// outlive Holder, with its old parent's child list emptied.
	ASSERT_TRUE(Pawn->Camera->AttachToComponent(Holder->Capsule, FAttachmentTransformRules::KeepRelativeTransform, TEXT("Grip")));
	EXPECT_EQ(Pawn->Camera->GetAttachSocketName().ToStdString(), "Grip");
	EXPECT_TRUE(Pawn->Capsule->GetAttachChildren().IsEmpty()) << "attaching elsewhere leaves the old parent";
	Holder->Destroy();
	// The parent link is read after a tick, so the check covers the state once the world has moved
	// on from the destroy request.
	World->Tick(0.f);
	EXPECT_EQ(Pawn->Camera->GetAttachParent(), nullptr);
}

TEST(ComponentTest, FrameworkClassesRecordTheirSettingsAndSubclassesInheritThem)
{
	struct FCase
	{
		UClass* Class;
		const char* Path;
		bool bTransient;
		bool bNotPlaceable;
	};
	// The last two rows are test subclasses whose flags must match their parents' rows: the pawn
	// has neither flag and the HUD has both. The player controller is not placeable but also not
	// transient, which shows that the two flags are recorded independently.
	const FCase Cases[] = {
		{APawn::StaticClass(), "/Script/Engine.Pawn", false, false},
		{AHUD::StaticClass(), "/Script/Engine.HUD", true, true},
		{AGameModeBase::StaticClass(), "/Script/Engine.GameModeBase", true, true},
		{APlayerController::StaticClass(), "/Script/Engine.PlayerController", false, true},
		{AComponentTestPawn::StaticClass(), "/Script/ComponentTests.ComponentTestPawn", false, false},
		{AComponentTestHUD::StaticClass(), "/Script/ComponentTests.ComponentTestHUD", true, true},
	};
	for (const FCase& Case : Cases)
	{
		// A path must lead back to the very same class object, so pointers are compared rather
		// than names.
		EXPECT_EQ(FindClassByPath(Case.Path), Case.Class) << Case.Path;
		EXPECT_EQ(Case.Class->GetConfigName().ToStdString(), "Game") << Case.Path;
		EXPECT_TRUE(Case.Class->HasAnyClassFlags(CLASS_Config)) << Case.Path;
		EXPECT_EQ(Case.Class->HasAnyClassFlags(CLASS_Transient), Case.bTransient) << Case.Path;
		EXPECT_EQ(Case.Class->HasAnyClassFlags(CLASS_NotPlaceable), Case.bNotPlaceable) << Case.Path;
		EXPECT_TRUE(Case.Class->IsChildOf(AActor::StaticClass())) << Case.Path;
	}
}
