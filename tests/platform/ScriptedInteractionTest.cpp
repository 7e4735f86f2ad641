// The scripted interaction service must make a wrongly scripted test fail.
#include "support/ScriptedInteraction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace lv::test {
namespace {

// Hands each test the one shared ScriptedInteraction, reset to a fresh default value so that no
// answers or files scripted by an earlier test carry over.
ScriptedInteraction& Fresh()
{
    static ScriptedInteraction ui;
    ui = ScriptedInteraction();
    return ui;
}

TEST(ScriptedInteractionTest, AQuestionNobodyScriptedFailsTheTest)
{
    // Static because the statement inside EXPECT_NONFATAL_FAILURE may refer only to static or
    // global objects, not to locals.
    static ScriptedInteraction& ui = Fresh();
    EXPECT_NONFATAL_FAILURE(
        ui.Message(QStringLiteral("Load now?"), MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("t"), nullptr),
        "Unscripted question: Load now?");
}

TEST(ScriptedInteractionTest, AnOkBoxNeedsNoAnswerAndTakesNone)
{
    ScriptedInteraction& ui = Fresh();
    ui.AnswerNext(MsgResult::No);
    // The Ok box returns Ok without taking the scripted No, which the YesNo question below then
    // receives.
    EXPECT_EQ(ui.Message(QStringLiteral("Done."), MsgIcon::Information, MsgButtons::Ok, QString(), nullptr),
              MsgResult::Ok);
    EXPECT_EQ(ui.Message(QStringLiteral("Sure?"), MsgIcon::Question, MsgButtons::YesNo, QString(), nullptr),
              MsgResult::No);
    ui.ExpectScriptUsed();
}

TEST(ScriptedInteractionTest, AnAnswerNobodyAskedForFailsTheTest)
{
    static ScriptedInteraction& ui = Fresh();
    ui.AnswerNext(MsgResult::Yes);
    EXPECT_NONFATAL_FAILURE(ui.ExpectScriptUsed(), "scripted answer(s) never asked for");
    // Drops the unused Yes so the next check fails only for the file nobody asked for.
    ui.answers.clear();
    ui.ChooseFile(QStringLiteral("/tmp/pins.txt"));
    EXPECT_NONFATAL_FAILURE(ui.ExpectScriptUsed(), "file never asked for: /tmp/pins.txt");
}

}  // namespace
}  // namespace lv::test
