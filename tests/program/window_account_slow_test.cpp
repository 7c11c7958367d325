// Signing in as a user does, through the window: automatic sign-in at the
// next launch, a forgotten password reset by the emailed code, a new puzzle,
// a second code asked for in registration once the countdown is over, and
// the passwords shown and hidden.

#include "support/account_stand_in.h"
#include "support/program/program_under_test.h"


#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

TEST(WindowAccount, AutomaticSignInOpensTheWorkspaceAtTheNextLaunch) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.click(named("自动登录", AccessibleRole::checkBox)));
  ASSERT_TRUE(program.signIn());
  ASSERT_TRUE(program.waitFor(button("生成字幕"), 20s)) << program.notFound("the workspace").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();

  ASSERT_TRUE(program.start());
  EXPECT_TRUE(program.waitFor(button("生成字幕"), 20s)) << program.notFound("the workspace at once").message();
  EXPECT_FALSE(program.find(button("登录"))) << "the sign-in screen showed";
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

// Slides the captcha's piece most of the way along (the stand-in takes any place).
// Slides the piece along until the service is asked to verify it (the
// stand-in takes any place). The slider takes no drag while its puzzle is on
// the way, so a drag that asked nothing is made again.
::testing::AssertionResult solveCaptcha(ProgramUnderTest& program) {
  const QString verify = "/v1/auth/captcha/verify";
  const std::size_t asked = program.service().requests(verify).size();
  for (int attempt = 0; attempt < 10; ++attempt) {
    const auto slider = program.waitFor(named("拼图滑块", AccessibleRole::slider));
    if (!slider) return program.notFound("the captcha");
    const QRect track = program.tree().extents(*slider);
    program.input().drag(QPoint(track.left() + 12, track.center().y()),
                         QPoint(track.left() + track.width() * 3 / 5, track.center().y()), 20);
    if (program.waitUntil([&] { return program.service().requests(verify).size() > asked; }, 3s))
      return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the puzzle was never sent to be verified";
}

TEST(WindowAccount, RegistrationOffersANewPuzzleResendsTheCodeAfterTheCountdownGoesBackToTheAddressAndShowsThePasswords) {
  ProgramUnderTest program;
  const QString requests = "/v1/auth/register/request-code";
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.clickButton("立即注册"));
  // Registration asks for a puzzle; "换一张" asks for another.
  const QString puzzles = "/v1/auth/captcha";
  ASSERT_TRUE(program.waitUntil([&] { return program.service().requests(puzzles).size() == 1; }, 20s));
  ASSERT_TRUE(program.waitFor(button("换一张"))) << program.notFound("换一张").message();
  // The button takes no click while the first puzzle is still on its way.
  for (int attempt = 0; attempt < 5 && program.service().requests(puzzles).size() < 2; ++attempt) {
    ASSERT_TRUE(program.clickButton("换一张"));
    program.waitUntil([&] { return program.service().requests(puzzles).size() >= 2; }, 2s);
  }
  ASSERT_EQ(program.service().requests(puzzles).size(), 2u) << "no new puzzle was asked for";
  ASSERT_TRUE(program.typeInto(named("邮箱账号", AccessibleRole::text), "newcomer"));
  ASSERT_TRUE(solveCaptcha(program));
  ASSERT_TRUE(program.clickButton("获取验证码", 20s));
  ASSERT_TRUE(program.waitUntil([&] { return program.service().requests(requests).size() == 1; }, 10s));
  // The code is sent: the address is locked behind "更换" and the button counts down.
  ASSERT_TRUE(program.waitFor(button("更换"), 10s)) << program.notFound("更换").message();
  // The code button counts the seconds down from 60.
  const auto countingDown = [&] {
    for (int second = 50; second <= 60; ++second)
      if (program.find(button(QString::number(second) + "s"))) return true;
    return false;
  };
  EXPECT_TRUE(program.waitUntil(countingDown, 5s)) << program.dump().toStdString();
  // A minute later it offers to send again, with a new puzzle to solve first.
  ASSERT_TRUE(program.waitFor(button("重新发送"), 90s)) << program.notFound("重新发送 after the countdown").message();
  ASSERT_TRUE(program.waitUntil([&] { return program.service().requests(puzzles).size() >= 3; }, 20s))
      << "no new puzzle after the countdown";
  ASSERT_TRUE(solveCaptcha(program));
  ASSERT_TRUE(program.waitUntil([&] { return program.service().requests("/v1/auth/captcha/verify").size() == 2; }, 10s));
  ASSERT_TRUE(program.clickButton("重新发送", 10s));
  ASSERT_TRUE(program.waitUntil([&] { return program.service().requests(requests).size() == 2; }, 10s))
      << "the second code was not asked for";
  EXPECT_EQ(program.service().requests(requests).back().json().value("email", ""),
            program.service().requests(requests).front().json().value("email", ""));
  EXPECT_TRUE(program.waitUntil(countingDown, 5s)) << "the countdown starts again";

  // "更换" goes back to the address: empty, taking typing again, and the
  // code to be asked for anew.
  ASSERT_TRUE(program.clickButton("更换"));
  ASSERT_TRUE(program.gone(button("更换")));
  const auto address = program.waitFor(named("邮箱账号", AccessibleRole::text));
  ASSERT_TRUE(address);
  EXPECT_EQ(program.tree().text(*address), "");
  EXPECT_TRUE(program.waitFor(button("获取验证码"), 5s)) << program.notFound("获取验证码").message();
  if (const auto code = program.find(named("6 位邮箱验证码", AccessibleRole::text)))
    EXPECT_EQ(program.tree().text(*code), "") << "the code of the old address is kept";
  ASSERT_TRUE(program.typeInto(named("邮箱账号", AccessibleRole::text), "other"));
  EXPECT_TRUE(program.waitUntil([&] { return program.tree().text(*address) == "other"; }, 5s))
      << program.tree().text(*address).toStdString();

  // The eye shows both passwords as text and hides them again: a hidden
  // field is a password field without a name, a shown one plain text under
  // its placeholder.
  AccessibleTree::Query hidden;
  hidden.role = AccessibleRole::passwordText;
  const auto passwords = program.findAllTopToBottom(hidden);
  ASSERT_EQ(passwords.size(), 2u) << program.dump().toStdString();
  for (const auto& field : passwords) {
    program.input().click(program.tree().extents(field).center());
    program.input().type("a-long-password");
  }
  ASSERT_TRUE(program.clickButton("显示密码"));
  const auto shownAsText = [&] {
    for (const char* name : {"密码（至少 8 位）", "再次输入密码"}) {
      const auto field = program.find(named(name, AccessibleRole::text));
      if (!field || program.tree().text(*field) != "a-long-password") return false;
    }
    return program.findAllTopToBottom(hidden).isEmpty();
  };
  EXPECT_TRUE(program.waitUntil(shownAsText, 5s)) << program.dump().toStdString();
  ASSERT_TRUE(program.clickButton("隐藏密码"));
  EXPECT_TRUE(program.waitUntil([&] { return program.findAllTopToBottom(hidden).size() == 2; }, 5s))
      << program.dump().toStdString();
  EXPECT_FALSE(program.find(named("再次输入密码", AccessibleRole::text)));
  EXPECT_TRUE(program.waitFor(button("显示密码"), 5s));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST(WindowAccount, AForgottenPasswordIsResetWithTheEmailedCode) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.clickButton("忘记密码？"));
  ASSERT_TRUE(program.typeInto(named("邮箱地址", AccessibleRole::text), "user@example.com"));
  ASSERT_TRUE(solveCaptcha(program));
  ASSERT_TRUE(program.clickButton("获取验证码", 20s));
  ASSERT_TRUE(program.waitUntil([&] { return !program.service().requests("/v1/auth/password/request-code").empty(); }, 10s));
  // The code, then the new password twice; the password fields are reached by Tab.
  ASSERT_TRUE(program.typeInto(named("6 位邮箱验证码", AccessibleRole::text), test::standInDevCode));
  program.input().key("Tab");
  program.input().type("a-new-password");
  program.input().key("Tab");
  program.input().key("Tab");
  program.input().type("a-new-password");
  ASSERT_TRUE(program.clickButton("重设密码"));
  ASSERT_TRUE(program.waitUntil([&] { return !program.service().requests("/v1/auth/password/reset").empty(); }, 10s))
      << program.dump().toStdString();
  const auto sent = program.service().requests("/v1/auth/password/reset").front().json();
  EXPECT_EQ(sent.value("email", ""), "user@example.com");
  EXPECT_EQ(sent.value("code", ""), test::standInDevCode);
  EXPECT_EQ(sent.value("newPassword", ""), "a-new-password");
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
