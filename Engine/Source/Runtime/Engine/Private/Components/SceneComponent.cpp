/*
 * Keeps the attachment tree consistent from both ends: a child's parent pointer and its entry in
 * the parent's child array change together. Attaching checks for cycles before it detaches
 * anything, so a refusal leaves the old link intact.
 */
#include "Components/SceneComponent.h"

USceneComponent::~USceneComponent()
{
	DetachFromComponent();
	for (USceneComponent* Child : AttachChildren)
	{
		Child->AttachParent = nullptr;
		Child->AttachSocketName.Empty();
	}
}

// Every rule keeps the relative values as they are; from now on they are read against the new parent.
bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules&, FString SocketName)
{
	// Starting at Parent itself refuses self-attachment too: with B under A, attaching A to B
	// climbs to A and fails.
	for (const USceneComponent* Ancestor = Parent; Ancestor; Ancestor = Ancestor->AttachParent)
	{
		if (Ancestor == this)
		{
			return false;
		}
	}
	if (!Parent)
	{
		return false;
	}
	DetachFromComponent();
	AttachParent = Parent;
	AttachSocketName = std::move(SocketName);
	Parent->AttachChildren.Add(this);
	return true;
}

void USceneComponent::DetachFromComponent()
{
	if (AttachParent)
	{
		TArray<USceneComponent*>& Siblings = AttachParent->AttachChildren;
		for (int32 Index = 0; Index < Siblings.Num(); ++Index)
		{
			if (Siblings[Index] == this)
			{
				Siblings.RemoveAt(Index);
				break;
			}
		}
		AttachParent = nullptr;
		AttachSocketName.Empty();
	}
}
