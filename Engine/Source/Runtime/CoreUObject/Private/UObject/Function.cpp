/*
 * Recognises a function's result by its CPF_ReturnParm flag, not by name or position; null when no
 * parameter carries it.
 */
#include "UObject/Function.h"

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* Parameter : GetOwnProperties())
	{
		if (Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return Parameter;
		}
	}
	return nullptr;
}
