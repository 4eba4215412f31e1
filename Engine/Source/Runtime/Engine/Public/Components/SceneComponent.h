#pragma once

#include "Components/ActorComponent.h"
#include "Containers/Array.h"
#include "Engine/EngineTypes.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"

// A component with a transform relative to the component it is attached to (or to its actor when it is
// attached to none). Attachment links parent and children; either side going away unlinks the other.
class USceneComponent : public UActorComponent
{
	DECLARE_CLASS(USceneComponent, UActorComponent)

public:
	~USceneComponent() override;

	FVector RelativeLocation;
	FRotator RelativeRotation;
	FVector RelativeScale3D{1.0, 1.0, 1.0};

	// Attaches this component to Parent under the socket name, leaving an earlier parent. False, and
	// nothing changed, when Parent is null, this component, or one of this component's children.
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules,
		FString SocketName = FString());
	void DetachFromComponent();

	USceneComponent* GetAttachParent() const { return AttachParent; }
	const FString& GetAttachSocketName() const { return AttachSocketName; }
	const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }

private:
	USceneComponent* AttachParent = nullptr;
	FString AttachSocketName;
	TArray<USceneComponent*> AttachChildren;
};
