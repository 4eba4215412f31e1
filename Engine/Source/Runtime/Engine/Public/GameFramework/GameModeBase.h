#pragma once

#include "GameFramework/Actor.h"

// The actor that holds a map's rules. Transient and not placeable in a level.
class AGameModeBase : public AActor
{
	DECLARE_CLASS(AGameModeBase, AActor)
};
