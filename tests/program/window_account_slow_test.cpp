// Signing in as a user does, through the window: automatic sign-in at the
// next launch, and a forgotten password reset by the emailed code.

#include "support/account_stand_in.h"
#include "support/program/program_under_test.h"

#include <QThread>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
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

TEST(WindowAccount, AForgottenPasswordIsResetWithTheEmailedCode) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.clickButton("忘记密码？"));
  ASSERT_TRUE(program.typeInto(named("邮箱地址", AccessibleRole::text), "user@example.com"));
  // The puzzle piece is slid into its gap (the stand-in takes any place).
  const auto slider = program.waitFor(named("拼图滑块", AccessibleRole::slider));
  ASSERT_TRUE(slider) << program.notFound("the captcha").message();
  const QRect track = program.tree().extents(*slider);
  program.input().drag(QPoint(track.left() + 12, track.center().y()), QPoint(track.left() + track.width() * 3 / 5, track.center().y()), 20);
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
