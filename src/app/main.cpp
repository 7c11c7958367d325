// The program: one Vorlane per user; a later start raises the running window.

#include "app/entry/cursor_blink_rest.h"
#include "app/entry/pellacor_subtitles_app.h"
#include "app/entry/pooled_work.h"
#include "app/entry/qt_translations.h"
#include "app/entry/single_instance.h"
#include "app/entry/termination_signals.h"
#include "core/scheduler.h"
#include "platform/text/interface_fonts.h"
#include "service/http_client_session.h"

#include <QApplication>
#include <QQuickStyle>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  // Under a file-size limit (ulimit -f) a write past it then fails with
  // EFBIG, which the writers report like any failed write, rather than the
  // signal ending the program with the user's work unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication::setOrganizationName(QStringLiteral("Vorlane"));
  QApplication::setApplicationName(QStringLiteral("Vorlane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vorlane"));
  QApplication application(argc, argv);
  vorlane::installQtChineseTranslations(application);
  vorlane::InterfaceFonts::apply();
  if (QQuickStyle::name().isEmpty()) QQuickStyle::setStyle(QStringLiteral("Basic"));

  vorlane::SingleInstance instance;
  switch (instance.start()) {
    case vorlane::SingleInstance::Role::raisedOther:
      return 0;
    case vorlane::SingleInstance::Role::failed:
      QTextStream(stderr) << "vorlane: " << instance.error() << '\n';
      return 1;
    case vorlane::SingleInstance::Role::primary:
      break;
  }

  int status = 0;
  {
    // A window left alone draws nothing, not even a blinking text cursor.
    vorlane::CursorBlinkRest cursorRest(application, vorlane::Scheduler::main());
    vorlane::PellacorSubtitlesApp app;
    vorlane::TerminationSignals termination;
    QObject::connect(&termination, &vorlane::TerminationSignals::terminationRequested, &app,
                     [&app](int) { app.terminateNow(); });
    QObject::connect(&instance, &vorlane::SingleInstance::raiseRequested, &app, [&app] { app.handleReopen(); });
    if (!app.openWindow()) {
      QTextStream(stderr) << "vorlane: the workspace window could not be built\n";
      return 1;
    }
    status = application.exec();
    // The loop has ended: a request still waiting for a slow or unreachable
    // service ends here rather than holding up the teardown until it times out.
    vorlane::HTTPClientSession::shared().close();
  }  // the window and its tasks go, each cancelling its work, which the app then waits for
  // A job that outlived that wait must not meet the static objects that go
  // when main returns: the program ends without them (everything is saved).
  if (!vorlane::endPooledWork(0)) {
    QTextStream(stderr) << "vorlane: work still running at quit; ending without it\n";
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
