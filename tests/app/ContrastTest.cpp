// What the operator must read is readable: the contrast of each text with its
// ground, measured on the window as it is drawn (WCAG: 4.5 to 1 for text, 3 to
// 1 for large text).
#include "ProgramWindows.h"

#include "support/Pixels.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace lv::test {
namespace {

struct TextCase {
    const char* window;
    const char* control;
    const char* what;  // for the failure message
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.window << "." << c.control; }

class TextContrast : public ProgramWindowsFixture, public ::testing::WithParamInterface<TextCase> {};

bool largeText(const QFont& f) { return f.pointSizeF() >= 18 || (f.bold() && f.pointSizeF() >= 14); }

TEST_P(TextContrast, ReachesTheGuidelines)
{
    const TextCase& c = GetParam();
    WindowNamed(c.window).open([&](QWidget* window) {
        QWidget* control = Control(window, QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        ASSERT_TRUE(control->isVisible()) << c.control;
        const QImage img = window->grab().toImage();
        const qreal dpr = img.devicePixelRatio();
        QRect area(control->mapTo(window, QPoint()) * dpr, control->size() * dpr);
        // A box's frame is no text: only its inside is measured.
        if (qobject_cast<QLineEdit*>(control)) area = area.adjusted(4, 4, -4, -4);
        area &= img.rect();
        ASSERT_FALSE(area.isEmpty());
        const QRgb ground = CommonestColour(img, area);
        const QRgb ink = StrongestInk(img, area, ground);
        const double ratio = ContrastRatio(ink, ground);
        const double needed = largeText(control->font()) ? 3.0 : 4.5;
        EXPECT_GE(ratio, needed) << c.what << ": " << QColor(ink).name().toStdString() << " on "
                                 << QColor(ground).name().toStdString();
    });
}

const TextCase kTexts[] = {
    {"Printing", "Text1", "Last Quantity Printed count"},
    {"Printing", "Text2", "All Loaded PINs count"},
    {"Printing", "Text3", "Quantity Left count"},
    {"Printing", "Label6", "All Loaded PINs caption"},
    {"Printing", "Label8", "banner"},
    {"Reprinting", "Text1", "Last Quantity Printed count"},
    {"Reprinting", "Text2", "Available PINs count"},
    {"Reprinting", "Text3", "Quantity Left count"},
    {"ChangePassword", "Text1", "the locked user name"},
    {"Login", "Label1", "heading Administrator/Users'"},
    {"Login", "Label11", "instruction"},
    {"Login", "Label8", "Close caption"},
    {"Splash", "Label1", "status line Initializing..."},
    {"Splash", "Label2", "agreement line"},
    {"MainWindow", "Label1", "ownership notice"},
    {"MainWindow", "Label2", "MTN unprinted counter"},
    {"MainWindow", "Label6", "MTN 10 unprinted counter"},
    {"MainWindow", "Label10", "Airtel unprinted counter"},
    {"MainWindow", "Label25", "MTN printed counter"},
    {"CompanySettings", "Label1", "heading"},
    {"CompanySettings", "Text7", "company name"},
    {"CompanySettings", "Text1", "location"},
    {"Loading", "Label1", "index caption"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextContrast, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.window) + "_" + info.param.control; });

}  // namespace
}  // namespace lv::test
