// What the operator must read is readable: the contrast of each text with its
// ground, measured on the window as it is drawn (WCAG: 4.5 to 1 for text, 3 to
// 1 for large text).
#include "ProgramWindows.h"

#include "support/Pixels.h"

#include "app/SplashScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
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

// The contrast of the text drawn in `control` with its ground, as `window` shows it.
double drawnContrast(QWidget* window, QWidget* control, std::string& colours)
{
    const QImage img = window->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    QRect area(control->mapTo(window, QPoint()) * dpr, control->size() * dpr);
    // A box's frame is no text: only its inside is measured.
    if (qobject_cast<QLineEdit*>(control)) area = area.adjusted(4, 4, -4, -4);
    area &= img.rect();
    if (area.isEmpty()) return 0;
    const QRgb ground = CommonestColour(img, area);
    const QRgb ink = StrongestInk(img, area, ground);
    colours = QColor(ink).name().toStdString() + " on " + QColor(ground).name().toStdString();
    return ContrastRatio(ink, ground);
}

TEST_P(TextContrast, ReachesTheGuidelines)
{
    const TextCase& c = GetParam();
    WindowNamed(c.window).open([&](QWidget* window) {
        QWidget* control = Control(window, QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        ASSERT_TRUE(control->isVisible()) << c.control;
        std::string colours;
        const double ratio = drawnContrast(window, control, colours);
        const double needed = largeText(control->font()) ? 3.0 : 4.5;
        EXPECT_GE(ratio, needed) << c.what << ": " << colours;
    });
}

// The splash's status line says something else at each step of the start;
// every one of its texts reads.
class SplashStatus : public ProgramWindowsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SplashStatus, ReadsAtEveryStep)
{
    WindowNamed("Splash").open([&](QWidget* window) {
        auto* splash = qobject_cast<SplashScreen*>(window);
        ASSERT_NE(splash, nullptr);
        splash->P->setValue(GetParam() - 1);
        if (GetParam() > 0) splash->Timer4_Timer();
        std::string colours;
        const double ratio = drawnContrast(window, splash->Label1, colours);
        EXPECT_GE(ratio, 4.5) << splash->Label1->text().toStdString() << ": " << colours;
    });
}

// The steps at which the status line changes, from the first one.
INSTANTIATE_TEST_SUITE_P(Steps, SplashStatus, ::testing::Values(0, 30, 45, 65, 85, 95),
                         [](const auto& info) { return "Step" + std::to_string(info.param); });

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
