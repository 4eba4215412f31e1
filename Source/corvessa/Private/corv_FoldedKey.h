#pragma once

#include "CoreMinimal.h"

#include <string>
#include <string_view>

// Text equality of names and versions ignores the case of ASCII letters only, so two texts are equal
// exactly when their ASCII-lowered forms are the same bytes; that form keys look-ups by name.
inline std::string FoldedKey(std::string_view Text)
{
	std::string Key(Text);
	for (char& Character : Key)
	{
		Character = ToLowerAscii(Character);
	}
	return Key;
}
