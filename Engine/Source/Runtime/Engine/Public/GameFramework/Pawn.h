#pragma once

#include "GameFramework/Actor.h"

// An actor that a player or the content can control. Placeable in a level.
class APawn : public AActor
{
	DECLARE_CLASS(APawn, AActor)
};
