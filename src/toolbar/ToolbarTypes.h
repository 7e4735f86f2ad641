#pragma once
// The toolbar control's contract: identifiers, enumerations, the button
// record and the error numbers its callers see.
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace lv::toolbar {

// Identity of the library and its one control class.
inline constexpr const char* kLibraryId = "{772E9A16-6AAC-4A9C-98D6-8255070E9EE8}";
inline constexpr const char* kClassId = "{747EBBE8-4738-4AF5-A9C3-AB7D4FE035A4}";
inline constexpr const char* kProgId = "QuennToolbar.OvToolBar";
inline constexpr const char* kInterfaceId = "{B5C92546-C204-45E7-850E-9CE2379FE7BE}";
inline constexpr const char* kEventsId = "{02788660-F380-48F5-A66F-F93CF28F74A2}";

enum ButtonProperty : int {
    BTN_Type = 0,
    BTN_Caption = 1,
    BTN_Enabled = 2,
    BTN_Icon = 3,
    BTN_IconAlignment = 4,
    BTN_Pressed = 5,
    BTN_Tooltip = 6,
    BTN_ToolTipIcon = 7
};
enum IconAlignment : int { ALN_Top = 0, ALN_Bottom = 1, ALN_Left = 2, ALN_Right = 3, ALN_Center = 4 };
enum ButtonType : int { TYP_Button = 0, TYP_Seperator = 1 };
enum ButtonsMode : int {
    Style_Flat = 0,
    Style_Soft = 1,
    Style_Solid = 2,
    Style_Win9X = 3,
    Style_OfficeXP = 4,
    Style_WinXP = 5,
    Style_Plastik = 6
};
// UserOptionEnum: "No!" -1, "Yes!" 1.
inline constexpr int kUserOptionNo = -1;
inline constexpr int kUserOptionYes = 1;
enum GradientDirection : int {
    Fill_None = 0,
    Fill_Horizontal = 1,
    Fill_HorizontalMiddleOut = 2,
    Fill_Vertical = 3,
    Fill_VerticalMiddleOut = 4,
    Fill_DownwardDiagonal = 5,
    Fill_UpwardDiagonal = 6
};
enum TooTipStyle : int { Tip_Normal = 1, Tip_Balloon = 2 };
enum ToolTipIcon : int { Icon_None = 0, Icon_Info = 1, Icon_Warning = 2, Icon_Error = 3 };
// TB_AppearanceEnum: "Flat" 0, "3D" 1.
enum BorderStyle : int { BDR_None = 0, BDR_RAISED = 1, BDR_InSet = 2 };

// An enumeration of the type library with its members as callers see them
// (names that are not identifiers, such as "No!" and "3D", included).
struct EnumMember {
    const char* name;
    int value;
};
struct EnumInfo {
    const char* name;
    const char* guid;
    const EnumMember* members;
    int count;
};
// The ten enumerations in the library's order.
const EnumInfo* Enumerations(int* count);

// A picture object: a bitmap, or an icon whose transparent parts stay
// transparent. An object without an image still counts as a picture.
struct Picture {
    QImage image;
    bool isIcon = false;
};
using PictureRef = std::shared_ptr<const Picture>;  // null: no picture

// A picture object from an image: one with an alpha channel is an icon.
PictureRef MakePicture(const QImage& image);

// OLE colour: 0x80000000 + n names system colour n, otherwise 0x00BBGGRR.
using OleColor = std::uint32_t;

struct ButtonInfo {
    QString Caption = QStringLiteral("B");
    PictureRef Icon;
    bool Enabled = true;
    qint32 Type = TYP_Button;
    QString ToolTip;
    qint32 ToolTipIcon = Icon_Info;
    bool Pressed = false;
    qint32 IconAlignment = ALN_Center;
    qint32 Left = 0;
    qint32 Top = 0;
    bool InChevron = false;
};

// Error numbers of the control facility; a caller sees 0x800A0000 + number.
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrSubscript = 9;
inline constexpr int kErrDivisionByZero = 11;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrIndexOutOfRange = 33;

class ToolbarError : public std::runtime_error {
public:
    ToolbarError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description)
    {
    }
    int number() const { return number_; }
    std::uint32_t hresult() const { return 0x800A0000u + std::uint32_t(number_); }
    const QString& description() const { return description_; }

    static ToolbarError IndexOutOfRange() { return {kErrIndexOutOfRange, QStringLiteral("Index out or range!!")}; }
    static ToolbarError Subscript() { return {kErrSubscript, QStringLiteral("Subscript out of range")}; }
    static ToolbarError Overflow() { return {kErrOverflow, QStringLiteral("Overflow")}; }
    static ToolbarError TypeMismatch() { return {kErrTypeMismatch, QStringLiteral("Type mismatch")}; }
    static ToolbarError DivisionByZero() { return {kErrDivisionByZero, QStringLiteral("Division by zero")}; }

private:
    int number_;
    QString description_;
};

}  // namespace lv::toolbar
