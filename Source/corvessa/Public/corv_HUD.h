#pragma once

#include "GameFramework/HUD.h"

// The module's HUD; it adds nothing to the engine's.
class Acorv_HUD : public AHUD
{
	DECLARE_CLASS(Acorv_HUD, AHUD)
};
