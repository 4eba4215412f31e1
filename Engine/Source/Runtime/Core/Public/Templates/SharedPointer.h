#pragma once

#include <memory>

// Reference-counted ownership. A TSharedRef is never null by convention; both share one implementation.
template <typename ObjectType>
using TSharedPtr = std::shared_ptr<ObjectType>;
template <typename ObjectType>
using TSharedRef = std::shared_ptr<ObjectType>;
template <typename ObjectType>
using TWeakPtr = std::weak_ptr<ObjectType>;

template <typename ObjectType, typename... ArgTypes>
TSharedRef<ObjectType> MakeShared(ArgTypes&&... Args)
{
	return std::make_shared<ObjectType>(std::forward<ArgTypes>(Args)...);
}
