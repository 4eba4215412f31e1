// Reflection records of the game module: its package and its six classes with their properties and
// functions.
#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"
#include "UObject/Registration.h"
#include "corv_GameInstance.h"
#include "corv_GameModeBase.h"
#include "corv_HUD.h"
#include "corv_Pawn.h"
#include "corv_PlayerController.h"
#include "web/BackStage_Down_Asset.h"

// This package path and the one in each IMPLEMENT_CLASS below must stay the same text: a class is
// found by package and name, as in /Script/corvessa.corv_Pawn, where the name goes without the C++
// prefix letter.
IMPLEMENT_PACKAGE(corvessa, "/Script/corvessa")

namespace
{
// Access of the game instance's properties as the user interface and the editor see them.
constexpr uint64 Public = CPF_NativeAccessSpecifierPublic;
// Visible without CPF_BlueprintReadOnly means that graphs can both get and set the value.
constexpr uint64 ReadWrite = Public | CPF_BlueprintVisible;
// Graphs can get the value but not set it, and without CPF_Edit it stays out of the editor's
// property panels.
constexpr uint64 ReadOnly = Public | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
// CPF_Edit adds the value to the property panels; the read-only bit binds graphs, not the panels.
constexpr uint64 EditableReadOnly = Public | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
// The same bits as Public: without CPF_BlueprintVisible a member is found through the reflection
// but offered to no graph.
constexpr uint64 ReflectedOnly = Public;
// Records the C++ access only; the member is reflected all the same, again with no graph access.
constexpr uint64 Private = CPF_NativeAccessSpecifierPrivate;
}

// The quoted names are what lookups by name use, not the C++ identifiers. Renaming a member in C++
// alone fails to compile here, while changing a quoted name compiles and breaks whatever looks up
// the old one, the BP_ events included, since they are raised by name.
IMPLEMENT_CLASS(Ucorv_GameInstance, "/Script/corvessa", "corv_GameInstance")
void Ucorv_GameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	// DownLoadUrl and Downsavepath are matched by index and graphs can set both, so a change to
	// one needs the same change to the other. The parameter names further down must follow the
	// order of the C++ parameters. BP_Refresh_Down_Loading_assets is easy to mix up, with the
	// total first for files but last for companies: 12 files with 5 handled, in company 2 of 3,
	// are raised as 12, 5, 2, 3.
	Builder.Property(TEXT("DownLoadUrl"), &ThisClass::DownLoadUrl, ReadWrite)
		.Property(TEXT("Downsavepath"), &ThisClass::Downsavepath, ReadWrite)
		.Property(TEXT("Down_Company_Queue"), &ThisClass::Down_Company_Queue, ReflectedOnly)
		.Property(TEXT("Down_timer_out"), &ThisClass::Down_timer_out, ReadOnly)
		.Property(TEXT("Down_space_no_enough"), &ThisClass::Down_space_no_enough, ReadOnly)
		.Property(TEXT("Down_install_error"), &ThisClass::Down_install_error, ReadOnly)
		.Property(TEXT("Down_test"), &ThisClass::Down_test, Private)
		.Property(TEXT("G_Down_URL"), &ThisClass::G_Down_URL, Private)
		.Property(TEXT("G_Save_Local_Down_Datas"), &ThisClass::G_Save_Local_Down_Datas, Private)
		.Property(TEXT("DownloadActors_Save"), &ThisClass::DownloadActors_Save, Private)
		.Property(TEXT("Down_Load_Num"), &ThisClass::Down_Load_Num, EditableReadOnly)
		.Property(TEXT("Down_Load_current_Num"), &ThisClass::Down_Load_current_Num, EditableReadOnly)
		.Property(TEXT("Down_Load_Company"), &ThisClass::Down_Load_Company, EditableReadOnly)
		.Property(TEXT("Down_Load_current_Company"), &ThisClass::Down_Load_current_Company, EditableReadOnly)
		.Property(TEXT("Corv_Version_Num"), &ThisClass::Corv_Version_Num, EditableReadOnly)
		.Property(TEXT("save_down_company"), &ThisClass::save_down_company, ReflectedOnly)
		.Property(TEXT("Down_Queue_Num"), &ThisClass::Down_Queue_Num, ReflectedOnly)
		.Property(TEXT("Down_start"), &ThisClass::Down_start, EditableReadOnly)
		.Property(TEXT("Down_Load_Asset_isok"), &ThisClass::Down_Load_Asset_isok, EditableReadOnly)
		.Property(TEXT("Down_Load_necessary_Asset_isok"), &ThisClass::Down_Load_necessary_Asset_isok, EditableReadOnly)
		.Property(TEXT("Down_Load_program_isok"), &ThisClass::Down_Load_program_isok, EditableReadOnly);

	// Events, then the native functions in name order. "callable" functions are offered to the user
	// interface; the others can only be invoked by name through the reflection.
	Builder.Event<>(TEXT("BP_Init"), FUNC_None)
		.Event<const int32&, const int32&, const int32&, const int32&>(TEXT("BP_Refresh_Down_Loading_assets"), FUNC_None,
			{TEXT("AllNum"), TEXT("currentNum"), TEXT("current_company"), TEXT("All_company")})
		.Event<const int32&, const int32&>(TEXT("BP_Refresh_Down_Loading_program"), FUNC_None,
			{TEXT("AllNum"), TEXT("currentNum")})
		.Function<&ThisClass::G_Copy_User_info>(TEXT("G_Copy_User_info"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_Asset>(TEXT("G_Down_Load_Asset"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_Asset_1>(TEXT("G_Down_Load_Asset_1"), FUNC_None, {TEXT("down_error")})
		.Function<&ThisClass::G_Down_Load_Asset_Company>(TEXT("G_Down_Load_Asset_Company"), FUNC_None,
			{TEXT("WebCompanyID"), TEXT("Downtype"), TEXT("down_error")})
		.Function<&ThisClass::G_Down_Load_Asset_Company_2>(TEXT("G_Down_Load_Asset_Company_2"), FUNC_None,
			{TEXT("WebCompanyID"), TEXT("Downtype"), TEXT("down_error")})
		.Function<&ThisClass::G_Down_Load_Asset_Http>(TEXT("G_Down_Load_Asset_Http"), FUNC_None,
			{TEXT("WebCompanyID"), TEXT("Downtype"), TEXT("down_error")})
		.Function<&ThisClass::G_Down_Load_necessary_Asset>(TEXT("G_Down_Load_necessary_Asset"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_necessary_Asset_1>(TEXT("G_Down_Load_necessary_Asset_1"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_necessary_Asset_Http>(TEXT("G_Down_Load_necessary_Asset_Http"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_program>(TEXT("G_Down_Load_program"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_Down_Load_program_1>(TEXT("G_Down_Load_program_1"), FUNC_None)
		.Function<&ThisClass::G_Down_Load_program_Http>(TEXT("G_Down_Load_program_Http"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_Down_Load_program_refresh>(TEXT("G_Down_Load_program_refresh"), FUNC_None,
			{TEXT("input_path")})
		.Function<&ThisClass::G_Move_User_info>(TEXT("G_Move_User_info"), FUNC_None)
		.Function<&ThisClass::G_program_Detection>(TEXT("G_program_Detection"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_program_Start>(TEXT("G_program_Start"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_program_Stop>(TEXT("G_program_Stop"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_program_Window_close>(TEXT("G_program_Window_close"), FUNC_BlueprintCallable)
		.Function<&ThisClass::G_Project_path>(TEXT("G_Project_path"), FUNC_None)
		.Function<&ThisClass::G_Project_path_3D>(TEXT("G_Project_path_3D"), FUNC_None)
		.Function<&ThisClass::G_proofread_Asset_Down_info>(TEXT("G_proofread_Asset_Down_info"), FUNC_None,
			{TEXT("LocalDownInfos"), TEXT("WebDownInfos"), TEXT("inputCompanyID"), TEXT("OutDownInfos")});
}

IMPLEMENT_CLASS(ABackStage_Down_Asset, "/Script/corvessa", "BackStage_Down_Asset")
void ABackStage_Down_Asset::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Public alone carries no graph flags, so graphs are not offered these fields, though code
	// that goes through the reflection can still read and write them.
	Builder.Property(TEXT("lianjie_isover"), &ThisClass::lianjie_isover, Public)
		.Property(TEXT("Space_Enough"), &ThisClass::Space_Enough, Public)
		.Property(TEXT("SaveAssetPath"), &ThisClass::SaveAssetPath, Public)
		.Property(TEXT("local_corv_GameInstance"), &ThisClass::local_corv_GameInstance, Public)
		.Property(TEXT("Down_type"), &ThisClass::Down_type, Public)
		.Property(TEXT("Savecompany"), &ThisClass::Savecompany, Public)
		.Property(TEXT("chaoshiTimerHandle"), &ThisClass::chaoshiTimerHandle, Public);
	// Only DownLoadResources is offered to graphs. The timer and the HTTP completion are bound by
	// member pointer, so time_out does not depend on its record there, and OnRequestCompletes
	// works without one.
	Builder.Function<&ThisClass::DownLoadResources>(TEXT("DownLoadResources"), FUNC_BlueprintCallable,
			{TEXT("URL"), TEXT("SaveDownAssetPath")})
		.Function<&ThisClass::down_error>(TEXT("down_error"), FUNC_None)
		.Function<&ThisClass::time_out>(TEXT("time_out"), FUNC_None);
}

// DECLARE_CLASS declares StaticRegisterNatives in each class, so a class with no members of its
// own to record still defines it, with an empty body.
IMPLEMENT_CLASS(Acorv_GameModeBase, "/Script/corvessa", "corv_GameModeBase")
void Acorv_GameModeBase::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(Acorv_HUD, "/Script/corvessa", "corv_HUD")
void Acorv_HUD::StaticRegisterNatives(FClassBuilder&)
{
}

IMPLEMENT_CLASS(Acorv_Pawn, "/Script/corvessa", "corv_Pawn")
void Acorv_Pawn::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Graphs may only read Camera_Corv but may also assign Capsule_Corv, which lacks
	// CPF_BlueprintReadOnly. The constructor set the root separately, so assigning Capsule_Corv
	// does not change the pawn's root.
	Builder
		.Property(TEXT("Camera_Corv"), &ThisClass::Camera_Corv,
			Public | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference)
		.Property(TEXT("Capsule_Corv"), &ThisClass::Capsule_Corv,
			Public | CPF_Edit | CPF_BlueprintVisible | CPF_InstancedReference);
}

// BeginPlay and Destroyed are C++ overrides reached through the base class, so they get no record
// here.
IMPLEMENT_CLASS(Acorv_PlayerController, "/Script/corvessa", "corv_PlayerController")
void Acorv_PlayerController::StaticRegisterNatives(FClassBuilder&)
{
}
