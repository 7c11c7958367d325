/*
 * Installs the program's Chinese translations for Qt and then looks at texts that Qt makes itself.
 * The translations go in before any widget is built, as each one takes its texts when it is made.
 * Standard buttons are compared word for word, while the other texts need just contain a Chinese
 * character, which readsChinese decides. The network error comes from a real request to a closed
 * local port.
 */
#include "app/entry/qt_translations.h"

#include "support/view/view_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;

// One Han character anywhere is enough, so a mixed text passes; an empty text or one in Latin
// letters alone does not.
bool readsChinese(const QString& text) {
  static const QRegularExpression han(u"\\p{Han}"_s, QRegularExpression::UseUnicodePropertiesOption);
  return text.contains(han);
}

// After the program's translation set-up, what Qt itself shows the user is
// Chinese: standard buttons, message boxes, the file dialog and the text of a
// failed request.
TEST(QtTranslationsTest, QtsOwnButtonsDialogsAndNetworkErrorsReadChinese) {
  test::ensureViewApplication();
  // Compares the whole list, so a missing catalogue or another order fails here, before the texts
  // are looked at.
  EXPECT_EQ(installQtChineseTranslations(*QCoreApplication::instance()),
            (QStringList{u"qtbase"_s, u"qtdeclarative"_s, u"qtmultimedia"_s}));

  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
  EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), u"确定"_s);

  QMessageBox message(QMessageBox::Question, u"字幕"_s, u"要保存吗？"_s,
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Yes | QMessageBox::No);
  for (QAbstractButton* button : message.buttons())
    EXPECT_TRUE(readsChinese(button->text())) << button->text().toStdString();

  QFileDialog dialog(nullptr, u"选择文件"_s);
  // A native dialog would have no Qt child widgets to search; with Qt's own one, findChildren
  // reaches the buttons and labels.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  int texts = 0;
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    // Buttons that show just an icon have no text to judge.
    if (button->text().isEmpty()) continue;
    ++texts;
    EXPECT_TRUE(readsChinese(button->text())) << button->text().toStdString();
  }
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    ++texts;
    EXPECT_TRUE(readsChinese(label->text())) << label->text().toStdString();
  }
  // Keeps the two loops from passing on nothing, should the dialog have no texts at all.
  EXPECT_GE(texts, 4) << "the open button, cancel and the dialog's labels";

  // A port that was just let go: the request is refused.
  QTcpServer server;
  // With no port given the system picks a free one, which is noted before the close.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const quint16 port = server.serverPort();
  server.close();
  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/v1/app/update-check"_s.arg(port)))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
  EXPECT_NE(reply->error(), QNetworkReply::NoError);
  EXPECT_TRUE(readsChinese(reply->errorString())) << reply->errorString().toStdString();
}

}  // namespace
}  // namespace vorlane
