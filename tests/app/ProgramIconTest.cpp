#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// Linking the program without its pictures leaves every window with the
// platform's blank icon and no error anywhere: each size must be really there.
TEST(ProgramIconTest, EverySizeIsBuiltInAsItsOwnPicture)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : ProgramIconSizes()) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The card fills the lower middle; a corner above the stock stays clear.
        EXPECT_EQ(qAlpha(picture.pixel(size / 2, size * 3 / 4)), 255);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
}

TEST(ProgramIconTest, WindowsMadeAfterStartUpCarryIt)
{
    const QIcon before = QApplication::windowIcon();
    SetProgramIcon();
    QWidget window;
    EXPECT_EQ(window.windowIcon().pixmap(32).toImage(), ProgramIcon().pixmap(32).toImage());
    QApplication::setWindowIcon(before);
}

}  // namespace
