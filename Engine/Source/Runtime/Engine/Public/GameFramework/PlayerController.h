#pragma once

#include "GameFramework/Actor.h"

// The actor through which a player acts on the world. Not placeable in a level.
class APlayerController : public AActor
{
	DECLARE_CLASS(APlayerController, AActor)
};
