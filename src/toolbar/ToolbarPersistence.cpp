// The toolbar's stored state: a new instance, saving into the container's
// property bag and loading from it.
#include "toolbar/ToolbarModel.h"

namespace lv::toolbar {

namespace {

// Key bases of the per-button entries, followed by the button's 1-based number, e.g.
// "ButtonCaption2". Writing and reading use these same constants, so a renamed key would no longer
// find entries already stored under the old name.
const QString kCaption = QStringLiteral("ButtonCaption");
const QString kIcon = QStringLiteral("ButtonIcon");
const QString kToolTipText = QStringLiteral("ButtonToolTipText");
const QString kToolTipIcon = QStringLiteral("ButtonToolTipIcon");
const QString kEnabled = QStringLiteral("ButtonEnabled");
const QString kPressed = QStringLiteral("ButtonPressed");
const QString kAlignment = QStringLiteral("ButtonIconAllignment");
const QString kType = QStringLiteral("Button_Type");

// Colours are stored as unsigned 32-bit values, so system colours (0x80000000 + n) keep the high
// bit.
QVariant Colour(OleColor c) { return QVariant(quint32(c)); }

}  // namespace

// Resets every property to a new instance's value by assigning a fresh model built with the same
// hooks, then takes the font from the container's ambient font.
void ToolbarModel::InitProperties(const QFont& ambientFont)
{
    // runMode is not a stored property, so it survives the reset.
    const bool mode = runMode;
    *this = ToolbarModel(hooks_);
    runMode = mode;
    Font = ambientFont;
}

// Each property is written under its key, with its default as the third argument. Buttons follow
// with eight keys each, from 1 to Button_Count. Left, Top and InChevron are not written.
void ToolbarModel::WriteProperties(OvPropertyBag& bag, const QFont& ambientFont) const
{
    bag.write(QStringLiteral("Appearance"), int(Appearance), 0);
    bag.write(QStringLiteral("BackColor"), Colour(BackColor), Colour(0x8000000F));
    bag.write(QStringLiteral("BorderStyle"), int(BorderStyle), 0);
    bag.write(QStringLiteral("Enabled"), Enabled, true);
    bag.write(QStringLiteral("Font"), Font, ambientFont);
    bag.write(QStringLiteral("ForeColor"), Colour(ForeColor), Colour(0));
    bag.write(QStringLiteral("Button_Count"), Button_Count, 1);
    bag.write(QStringLiteral("Button_Index"), Button_Index, 1);
    bag.write(QStringLiteral("BackGround"), FromPicture(BackGround), QVariant());
    bag.write(QStringLiteral("ButtonsWidth"), ButtonsWidth, 32);
    bag.write(QStringLiteral("ButtonsHeight"), ButtonsHeight, 32);
    bag.write(QStringLiteral("ButtonsPerRow"), ButtonsPerRow, 3);
    bag.write(QStringLiteral("HoverColor"), Colour(HoverColor), Colour(0x8000000F));
    bag.write(QStringLiteral("TooTipStyle"), TooTipStyle, 2);
    bag.write(QStringLiteral("ToolTipBackCol"), Colour(ToolTipBackCol), Colour(0xE6FDFD));
    bag.write(QStringLiteral("ToolTipForeCol"), Colour(ToolTipForeCol), Colour(0));
    bag.write(QStringLiteral("BackGradient"), BackGradient, 0);
    bag.write(QStringLiteral("BackGradientCol"), Colour(BackGradientCol), Colour(0xFFFFFF));
    bag.write(QStringLiteral("ButtonsMode"), ButtonsMode, 3);
    bag.write(QStringLiteral("ButtonsSeperatorWidth"), ButtonsSeperatorWidth, 10);
    bag.write(QStringLiteral("ShowSeperator"), ShowSeperator, true);
    bag.write(QStringLiteral("ButtonsBackColor"), Colour(ButtonsBackColor), Colour(0x8000000F));
    bag.write(QStringLiteral("ButtonsGradientCol"), Colour(ButtonsGradientCol), Colour(0xFFFFFF));
    bag.write(QStringLiteral("ButtonsGradient"), ButtonsGradient, 0);
    bag.write(QStringLiteral("ButtonsPerRow_Chev"), ButtonsPerRow_Chev, 3);
    bag.write(QStringLiteral("ShowChevron"), ShowChevron, false);
    // button(i) is 1-based here; ReadProperties puts button i at Buttons[i-1].
    for (int i = 1; i <= Button_Count; ++i) {
        const ButtonInfo& b = button(i);
        const QString n = QString::number(i);
        bag.write(kCaption + n, b.Caption, QStringLiteral("B"));
        bag.write(kIcon + n, FromPicture(b.Icon), QVariant());
        bag.write(kToolTipText + n, b.ToolTip, QString());
        bag.write(kToolTipIcon + n, b.ToolTipIcon, 0);
        bag.write(kEnabled + n, b.Enabled, true);
        bag.write(kPressed + n, b.Pressed, false);
        bag.write(kAlignment + n, b.IconAlignment, 4);
        bag.write(kType + n, b.Type, 0);
    }
}

void ToolbarModel::ReadProperties(const OvPropertyBag& bag, const QFont& ambientFont)
{
    // Everything is read into a copy first, so a value that does not fit
    // leaves this instance as it was.
    ToolbarModel m(hooks_);
    // The copy takes this instance's runMode, so the final move keeps it.
    m.runMode = runMode;
    auto read = [&bag](const char* key) { return bag.read(QString::fromLatin1(key)); };
    auto has = [&bag](const char* key) { return bag.contains(QString::fromLatin1(key)); };
    if (has("Appearance")) m.Appearance = ToInteger(read("Appearance"));
    if (has("BackColor")) m.BackColor = ToColour(read("BackColor"));
    if (has("BorderStyle")) m.BorderStyle = ToInteger(read("BorderStyle"));
    if (has("Enabled")) m.Enabled = ToBoolean(read("Enabled"));
    // An absent Font key means the ambient font, not the fresh copy's font.
    m.Font = ambientFont;
    if (has("Font")) {
        const QVariant f = read("Font");
        // Only a variant that actually holds a QFont is accepted; anything else, such as a font
        // name as a string, throws TypeMismatch.
        if (f.typeId() != QMetaType::QFont) throw ToolbarError::TypeMismatch();
        m.Font = f.value<QFont>();
    }
    if (has("ForeColor")) m.ForeColor = ToColour(read("ForeColor"));
    if (has("Button_Count")) m.Button_Count = ToLong(read("Button_Count"));
    if (has("Button_Index")) ToLong(read("Button_Index"));  // converted, not used
    if (has("BackGround")) m.BackGround = ToPicture(read("BackGround"));
    if (has("ButtonsWidth")) m.ButtonsWidth = ToLong(read("ButtonsWidth"));
    if (has("ButtonsHeight")) m.ButtonsHeight = ToLong(read("ButtonsHeight"));
    if (has("ButtonsPerRow")) m.ButtonsPerRow = ToLong(read("ButtonsPerRow"));
    if (has("HoverColor")) m.HoverColor = ToColour(read("HoverColor"));
    if (has("TooTipStyle")) m.TooTipStyle = ToLong(read("TooTipStyle"));
    if (has("ToolTipBackCol")) m.ToolTipBackCol = ToColour(read("ToolTipBackCol"));
    if (has("ToolTipForeCol")) m.ToolTipForeCol = ToColour(read("ToolTipForeCol"));
    if (has("BackGradient")) m.BackGradient = ToLong(read("BackGradient"));
    if (has("BackGradientCol")) m.BackGradientCol = ToColour(read("BackGradientCol"));
    if (has("ButtonsMode")) m.ButtonsMode = ToLong(read("ButtonsMode"));
    if (has("ButtonsSeperatorWidth")) m.ButtonsSeperatorWidth = ToLong(read("ButtonsSeperatorWidth"));
    if (has("ShowSeperator")) m.ShowSeperator = ToBoolean(read("ShowSeperator"));
    if (has("ButtonsBackColor")) m.ButtonsBackColor = ToColour(read("ButtonsBackColor"));
    if (has("ButtonsGradientCol")) m.ButtonsGradientCol = ToColour(read("ButtonsGradientCol"));
    if (has("ButtonsGradient")) m.ButtonsGradient = ToLong(read("ButtonsGradient"));
    if (has("ButtonsPerRow_Chev")) m.ButtonsPerRow_Chev = ToLong(read("ButtonsPerRow_Chev"));
    if (has("ShowChevron")) m.ShowChevron = ToBoolean(read("ShowChevron"));

    // Checked before any button is allocated, so a count of zero or below throws Subscript and the
    // copy is dropped.
    if (m.Button_Count < 1) throw ToolbarError::Subscript();
    // Entries come from the stored keys alone: a key that is absent takes the
    // stored default, not a new button's values.
    ButtonInfo stored;
    // ButtonInfo defaults ToolTipIcon to Icon_Info, but the stored default is 0. A button whose
    // ButtonToolTipIcon key is absent therefore reads back as Icon_None.
    stored.ToolTipIcon = 0;
    // Button_Count 3, for example, gives three copies of stored, each then overwritten key by key.
    // Left, Top and InChevron stay at 0 and false.
    m.Buttons.assign(size_t(m.Button_Count), stored);
    for (int i = 1; i <= m.Button_Count; ++i) {
        ButtonInfo& b = m.Buttons[size_t(i - 1)];
        const QString n = QString::number(i);
        // These append this button's number: for i = 2, kCaption reads "ButtonCaption2".
        auto get = [&](const QString& base) { return bag.read(base + n); };
        auto have = [&](const QString& base) { return bag.contains(base + n); };
        if (have(kCaption)) b.Caption = ToText(get(kCaption));
        if (have(kIcon)) b.Icon = ToPicture(get(kIcon));
        if (have(kToolTipText)) b.ToolTip = ToText(get(kToolTipText));
        if (have(kToolTipIcon)) b.ToolTipIcon = ToLong(get(kToolTipIcon));
        if (have(kEnabled)) b.Enabled = ToBoolean(get(kEnabled));
        if (have(kPressed)) b.Pressed = ToBoolean(get(kPressed));
        if (have(kAlignment)) b.IconAlignment = ToLong(get(kAlignment));
        if (have(kType)) b.Type = ToLong(get(kType));
    }
    // Button_Index is never taken from the bag: it is -1 in run mode and 1 otherwise.
    m.Button_Index = runMode ? -1 : 1;
    *this = std::move(m);
}

}  // namespace lv::toolbar
