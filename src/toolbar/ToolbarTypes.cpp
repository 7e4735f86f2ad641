/*
 * Holds each enumeration of the type library as a static table of member names and values, and
 * hands them out through Enumerations. kEnums lists the ten enumerations in library order, each
 * with its name, identifier string and member table.
 */
#include "toolbar/ToolbarTypes.h"

#include <iterator>

namespace lv::toolbar {

namespace {

// The values repeat the enums in ToolbarTypes.h as plain numbers, so a change to one needs the
// same change in the other.
const EnumMember kButtonProperty[] = {{"BTN_Type", 0},    {"BTN_Caption", 1},       {"BTN_Enabled", 2},
                                      {"BTN_Icon", 3},    {"BTN_IconAlignment", 4}, {"BTN_Pressed", 5},
                                      {"BTN_Tooltip", 6}, {"BTN_ToolTipIcon", 7}};
const EnumMember kIconAllignment[] = {
    {"ALN_Top", 0}, {"ALN_Bottom", 1}, {"ALN_Left", 2}, {"ALN_Right", 3}, {"ALN_Center", 4}};
const EnumMember kButtonType[] = {{"TYP_Button", 0}, {"TYP_Seperator", 1}};
const EnumMember kButtonsMode[] = {{"Style_Flat", 0},     {"Style_Soft", 1},  {"Style_Solid", 2},  {"Style_Win9X", 3},
                                   {"Style_OfficeXP", 4}, {"Style_WinXP", 5}, {"Style_Plastik", 6}};
// The names are the strings callers see, not identifiers; "No!" and "Yes!" have no enum, only the
// kUserOption constants.
const EnumMember kUserOption[] = {{"No!", -1}, {"Yes!", 1}};
const EnumMember kGradientDirection[] = {
    {"Fill_None", 0},          {"Fill_Horizontal", 1},        {"Fill_HorizontalMiddleOut", 2},
    {"Fill_Vertical", 3},      {"Fill_VerticalMiddleOut", 4}, {"Fill_DownwardDiagonal", 5},
    {"Fill_UpwardDiagonal", 6}};
const EnumMember kTooTipStyle[] = {{"Tip_Normal", 1}, {"Tip_Balloon", 2}};
const EnumMember kToolTipIcon[] = {{"Icon_None", 0}, {"Icon_Info", 1}, {"Icon_Warning", 2}, {"Icon_Error", 3}};
const EnumMember kAppearance[] = {{"Flat", 0}, {"3D", 1}};
const EnumMember kBorderStyle[] = {{"BDR_None", 0}, {"BDR_RAISED", 1}, {"BDR_InSet", 2}};

// Takes the count from std::size of the member table, so adding a member updates it.
#define LV_ENUM(name, guid, members)                 \
    {                                                \
        name, guid, members, int(std::size(members)) \
    }
const EnumInfo kEnums[] = {
    LV_ENUM("ButtonPropertyEnum", "{B6365F30-B77E-4B87-839D-2ABCD59EC1CC}", kButtonProperty),
    LV_ENUM("IconAllignmentEnum", "{DD14FFDB-A5FA-43E1-B638-34E9DD8399C4}", kIconAllignment),
    LV_ENUM("ButtonTypeEnum", "{B6977EF0-7B23-46FC-9067-7AD889CD06BD}", kButtonType),
    LV_ENUM("ButtonsModeEnum", "{34A5CC8F-F454-4435-95FE-385F67852B8C}", kButtonsMode),
    LV_ENUM("UserOptionEnum", "{4A0BEDBE-1886-43F2-9C9B-65E468079F0B}", kUserOption),
    LV_ENUM("GradientDirectionEnum", "{8DB3745B-BCBB-428B-B68D-A0A43C9D2DBD}", kGradientDirection),
    LV_ENUM("TooTipStyleEnum", "{290C197B-D123-4C12-9E90-05A7C262B8D2}", kTooTipStyle),
    LV_ENUM("ToolTipIconEnum", "{EF43E01E-0403-4200-9580-D193041330C6}", kToolTipIcon),
    LV_ENUM("TB_AppearanceEnum", "{3029050D-F94F-4822-B8AE-FFBC8769DB99}", kAppearance),
    LV_ENUM("BorderStyleEnum", "{E9A67693-0D9D-4E78-B95B-666AA5C60DAC}", kBorderStyle),
};
#undef LV_ENUM

}  // namespace

// count must not be null and receives 10. The array has static storage, so the returned pointer
// stays valid for the whole run.
const EnumInfo* Enumerations(int* count)
{
    *count = int(std::size(kEnums));
    return kEnums;
}

}  // namespace lv::toolbar
