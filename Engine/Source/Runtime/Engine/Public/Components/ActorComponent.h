#pragma once

#include "UObject/Object.h"

class AActor;

// A part of an actor. Components are made as the actor's default subobjects: the actor is their outer
// and owns them, and they go when it goes.
class UActorComponent : public UObject
{
	DECLARE_CLASS(UActorComponent, UObject)

public:
	AActor* GetOwner() const;
};
