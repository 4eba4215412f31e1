/*
 * Finds a component's owner through its outer; a non-actor outer gives null.
 */
#include "Components/ActorComponent.h"

#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

AActor* UActorComponent::GetOwner() const
{
	return Cast<AActor>(GetOuter());
}
