#pragma once

// The window's root decision: the workspace while someone is signed in, the
// sign-in screen otherwise, each built afresh on every change (the
// workspace with its account centre); and the one support sheet on screen,
// chosen by "supportSheetRequested" from anywhere. Main thread only.

#include "ui/account/account_access_view.h"
#include "ui/account/account_centre.h"
#include "ui/account/feedback_view.h"
#include "ui/account/support_sheet.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class AccountController;


class AccountGateView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window content")
  Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY branchChanged)
  // Counts the branch entries: a new value means a new view for the branch.
  Q_PROPERTY(int branchGeneration READ branchGeneration NOTIFY branchChanged)
  // The sign-in screen's state while signed out, else null.
  Q_PROPERTY(vorlane::AccountAccessView* accessView READ accessView NOTIFY branchChanged)
  // The signed-in workspace's account centre (closed, on its overview, at
  // each sign-in), else null.
  Q_PROPERTY(vorlane::AccountCentre* accountCentre READ accountCentre NOTIFY branchChanged)
  // The raw value of the sheet on screen; empty when none.
  Q_PROPERTY(QString supportSheet READ supportSheetName NOTIFY supportSheetChanged)
  // The feedback form's state while that sheet is on screen, else null.
  Q_PROPERTY(vorlane::FeedbackView* feedback READ feedback NOTIFY supportSheetChanged)

 public:
  // The sign-in screen's dependencies; the account controller is the gate's.
  explicit AccountGateView(AccountController* account, AccountAccessView::Dependencies access = {},
                           QObject* parent = nullptr);
  ~AccountGateView() override;

  bool loggedIn() const;
  int branchGeneration() const { return branchGeneration_; }
  AccountAccessView* accessView() const { return accessView_.get(); }
  AccountCentre* accountCentre() const { return accountCentre_.get(); }
  std::optional<SupportSheet> supportSheet() const { return supportSheet_; }
  QString supportSheetName() const { return supportSheet_ ? supportSheet_->rawValue() : QString(); }
  FeedbackView* feedback() const { return feedback_.get(); }

  // The notification's object: a sheet shows it, anything else closes it.
  void handleRequest(const QVariant& object);
  // A sheet's close, "完成" or "取消".
  Q_INVOKABLE void dismissSheet();
  // The help sheet's "提交反馈": this sheet goes, the feedback form comes.
  Q_INVOKABLE void requestFeedbackFromHelp();

  // The sheets' texts and pages, by raw value.
  Q_INVOKABLE static QString documentText(const QString& sheet);
  Q_INVOKABLE static QString sheetTitle(const QString& sheet);
  // "privacy", "terms" or "help": whether the public page is configured.
  Q_INVOKABLE bool publicPageAvailable(const QString& sheet) const;
  // Opens it in the browser (https only); the sheet stays.
  Q_INVOKABLE void openPublicPage(const QString& sheet);
  // Where pages go (the desktop's browser unless replaced, for tests).
  void setURLOpener(std::function<void(const QUrl&)> opener) { openURL_ = std::move(opener); }
  // Another web host than the build's (tests).
  void setWebHost(const QString& host) { webHost_ = host; }

 Q_SIGNALS:
  void branchChanged();
  void supportSheetChanged();

 private:
  void enterBranch();
  void present(std::optional<SupportSheet> sheet);
  std::optional<QUrl> publicPage(const QString& sheet) const;

  QPointer<AccountController> account_;
  AccountAccessView::Dependencies access_;
  bool shownLoggedIn_ = false;
  int branchGeneration_ = 0;
  std::unique_ptr<AccountAccessView> accessView_;
  std::unique_ptr<AccountCentre> accountCentre_;
  std::optional<SupportSheet> supportSheet_;
  std::unique_ptr<FeedbackView> feedback_;
  QMetaObject::Connection requests_;
  std::function<void(const QUrl&)> openURL_;
  std::optional<QString> webHost_;
};

}  // namespace vorlane
