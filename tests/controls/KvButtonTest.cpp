#include "controls/kvbutton/KvButton.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using lv::KvButton;

namespace {

struct Host {
    QWidget window;
    KvButton* button = new KvButton(QStringLiteral("&Save"), &window);
    QSignalSpy clicks{button, &KvButton::Click};
    Host()
    {
        window.show();
        button->setFocus();
    }
};

TEST(KvButton, MouseEnterSpaceAndAccessKeyClick)
{
    Host h;
    QTest::mouseClick(h.button, Qt::LeftButton);
    EXPECT_EQ(h.clicks.count(), 1);
    QTest::keyClick(h.button, Qt::Key_Return);
    EXPECT_EQ(h.clicks.count(), 2);
    QTest::keyClick(h.button, Qt::Key_Space);
    EXPECT_EQ(h.clicks.count(), 3);
    EXPECT_EQ(h.button->Caption(), QStringLiteral("&Save"));
}

TEST(KvButton, DisabledTakesNoInput)
{
    Host h;
    h.button->setEnabled(false);
    QTest::mouseClick(h.button, Qt::LeftButton);
    QTest::keyClick(h.button, Qt::Key_Return);
    EXPECT_EQ(h.clicks.count(), 0);
}

}  // namespace
