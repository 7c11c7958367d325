/*
 * Keeps two independent pieces of state for the window: which branch is shown, and which support
 * sheet, if any, lies over it. Login changes run through enterBranch, which swaps the owned child
 * view and raises a counter; notifications, closing a sheet and the step from help to feedback set
 * the sheet through present. Both update their members before emitting their signal, so a binding
 * that reads back sees the finished state. A call that changes nothing returns early and leaves
 * the current view, with what was typed into it, alone.
 */
#include "ui/account/account_gate_view.h"

#include "core/notification_center.h"
#include "service/account_controller.h"
#include "ui/account/feedback_view.h"
#include "ui/account/legal_documents.h"

#include <QDesktopServices>

namespace vorlane {

AccountGateView::AccountGateView(AccountController* account, AccountAccessView::Dependencies access, QObject* parent)
    : QObject(parent), account_(account), access_(access),
      openURL_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  // Replaces whatever account the caller put into the dependencies, so the sign-in screen and the
  // gate act on the same controller.
  access_.account = account;
  requests_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                      [this](const QString& name, const QVariant& object) {
                        // One signal carries the notifications of every name, so the name has to
                        // be filtered here.
                        if (name == SupportSheet::requested) handleRequest(object);
                      });
  if (account_) connect(account_, &AccountController::loggedInChanged, this, &AccountGateView::enterBranch);
  enterBranch();
}

// QObject would drop the connection too, but only in its own destructor, after this class's
// members are already gone.
AccountGateView::~AccountGateView() { disconnect(requests_); }


// The state the current views were built for, not a fresh question to the controller, so it agrees
// with which of the two views exists.
bool AccountGateView::loggedIn() const { return shownLoggedIn_; }

void AccountGateView::enterBranch() {
  const bool signedIn = account_ && account_->loggedIn();
  // The counter lets the very first call through: signed out, signedIn and shownLoggedIn_ are both
  // false, and without the test on 0 no sign-in screen would be built. Later calls with an
  // unchanged state stop here.
  if (branchGeneration_ > 0 && signedIn == shownLoggedIn_) return;
  shownLoggedIn_ = signedIn;
  ++branchGeneration_;
  // The old screen goes with everything typed into it; a new one reads the
  // defaults as they are now.
  // deleteLater: the screen's bindings may still read the old one this turn.
  if (accessView_) accessView_.release()->deleteLater();
  // release() empties the pointer at once, so accountCentre() no longer returns the old object
  // although it lives on until the event loop deletes it.
  if (accountCentre_) accountCentre_.release()->deleteLater();
  if (signedIn) {
    accountCentre_ = std::make_unique<AccountCentre>(account_);
  } else {
    accessView_ = std::make_unique<AccountAccessView>(access_);
    // Sent back by an expired or refused session: the form says so.
    if (account_ && account_->sessionLost()) accessView_->showFailure(account_->message());
  }
  Q_EMIT branchChanged();
}

void AccountGateView::handleRequest(const QVariant& object) { present(SupportSheet::fromObject(object)); }

void AccountGateView::dismissSheet() { present(std::nullopt); }

void AccountGateView::requestFeedbackFromHelp() {
  // Goes through the state with no sheet, so the close is signalled as a change of its own.
  dismissSheet();
  SupportSheet::request(SupportSheet::feedback);
}

// The page for a sheet's raw value, or none for an unknown value and for feedback, which has no
// page. A host given to setWebHost wins over the build's: "privacy" then yields the path /privacy
// on that host.
std::optional<QUrl> AccountGateView::publicPage(const QString& sheet) const {
  const std::optional<SupportSheet> parsed = SupportSheet::fromString(sheet);
  if (!parsed || *parsed == SupportSheet::feedback) return std::nullopt;
  if (webHost_) {
    // The last choice can only be the terms, because feedback was turned away above.
    const QString path = *parsed == SupportSheet::help      ? QStringLiteral("/support")
                         : *parsed == SupportSheet::privacy ? QStringLiteral("/privacy")
                                                            : QStringLiteral("/terms");
    return webPageURL(*webHost_, path);
  }
  if (*parsed == SupportSheet::help) return supportPageURL();
  return legalDocumentPageURL(*parsed);
}

QString AccountGateView::documentText(const QString& sheet) {
  // An unknown value falls back to the user agreement, whereas sheetTitle answers it with an empty
  // string.
  return legalDocumentText(SupportSheet::fromString(sheet).value_or(SupportSheet::terms));
}

QString AccountGateView::sheetTitle(const QString& sheet) {
  const std::optional<SupportSheet> parsed = SupportSheet::fromString(sheet);
  if (!parsed) return {};
  switch (*parsed) {
    case SupportSheet::privacy: return QStringLiteral("隐私政策");
    case SupportSheet::terms: return QStringLiteral("用户协议");
    case SupportSheet::help: return QStringLiteral("使用帮助");
    case SupportSheet::feedback: return QStringLiteral("反馈问题");
  }
  return {};
}

bool AccountGateView::publicPageAvailable(const QString& sheet) const { return publicPage(sheet).has_value(); }

void AccountGateView::openPublicPage(const QString& sheet) {
  const std::optional<QUrl> url = publicPage(sheet);
  // Calling an empty std::function throws, hence the test on openURL_, which setURLOpener may have
  // replaced.
  if (url && url->scheme() == QLatin1String("https") && openURL_) openURL_(*url);
}

void AccountGateView::present(std::optional<SupportSheet> sheet) {
  // Asking for the sheet already on screen keeps its form and text; closing when nothing is open
  // compares two empty optionals and emits nothing.
  if (sheet == supportSheet_) return;
  supportSheet_ = sheet;
  // Each presentation starts the form afresh; a request still running for
  // the closed form is not cancelled.
  if (feedback_) feedback_.release()->deleteLater();
  if (sheet == SupportSheet::feedback) feedback_ = std::make_unique<FeedbackView>();
  Q_EMIT supportSheetChanged();
}

}  // namespace vorlane
