#pragma once

#include "HttpFwd.h"
#include "UObject/WeakObjectPtr.h"

#include <functional>
#include <type_traits>
#include <utility>

// The completion of a request: the request, its response (null when none was received whole) and
// whether a connection delivered that response. An object bound here is held weakly: once it is
// destroyed the delegate is unbound and a late completion reaches nothing.
class FHttpRequestCompleteDelegate
{
public:
	using FSignature = void(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully);

	template <typename UserClass, typename MethodOwner>
	void BindUObject(UserClass* Object, void (MethodOwner::*Method)(FHttpRequestPtr, FHttpResponsePtr, bool))
	{
		static_assert(std::is_base_of_v<UObject, UserClass> && std::is_base_of_v<MethodOwner, UserClass>);
		BoundObject = TWeakObjectPtr<UObject>(Object);
		bBoundToObject = true;
		Function = [Weak = TWeakObjectPtr<UserClass>(Object), Method](
					   FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected)
		{
			if (UserClass* Live = Weak.Get())
			{
				(Live->*Method)(std::move(Request), std::move(Response), bConnected);
			}
		};
	}

	template <typename FunctorType>
	void BindLambda(FunctorType&& Functor)
	{
		BoundObject.Reset();
		bBoundToObject = false;
		Function = std::forward<FunctorType>(Functor);
	}

	void Unbind()
	{
		BoundObject.Reset();
		bBoundToObject = false;
		Function = nullptr;
	}

	bool IsBound() const { return Function && (!bBoundToObject || BoundObject.IsValid()); }

	bool ExecuteIfBound(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully) const
	{
		if (!IsBound())
		{
			return false;
		}
		Function(std::move(Request), std::move(Response), bConnectedSuccessfully);
		return true;
	}

private:
	std::function<FSignature> Function;
	TWeakObjectPtr<UObject> BoundObject;
	bool bBoundToObject = false;
};
