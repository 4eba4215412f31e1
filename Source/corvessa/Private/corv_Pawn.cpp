/*
 * Builds the pawn's two components in the constructor, the capsule first because the camera
 * attaches to whatever the root is by then; begin-play and tick add nothing to the base.
 */
#include "corv_Pawn.h"

#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"

Acorv_Pawn::Acorv_Pawn()
{
	PrimaryActorTick.bCanEverTick = true;
	Capsule_Corv = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Capsule_Corv"));
	SetRootComponent(Capsule_Corv);
	Camera_Corv = CreateDefaultSubobject<UCameraComponent>(TEXT("Camera_Corv"));
	Camera_Corv->AttachToComponent(GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
}

void Acorv_Pawn::BeginPlay()
{
	Super::BeginPlay();
}

void Acorv_Pawn::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
}
