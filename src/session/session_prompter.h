#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlane {

// The dialogs a session asks the user through. The session builds every
// text; a view shows them modally and answers. With no prompter installed,
// every dialog counts as cancelled.
class SessionPrompter {
 public:
  struct Alert {
    enum class Style { informational, warning };
    QString message;
    QString informativeText;
    QStringList buttons;  // in order; the first is the default
    Style style = Style::informational;
  };

  // The export-format alert with its options form.
  struct FormatChoice {
    QString message;
    QString informativeText;
    QStringList optionTitles;
    int selectedIndex = 0;  // preselected row
    bool hasVideoChoice = false;
    bool canEmbedMedia = false;
    double frameRate = 25;
    bool embedsMedia = true;  // the checkbox's first state
  };
  struct FormatAnswer {
    int selectedIndex = 0;
    double selectedTimeOffset = 0;  // seconds
    bool embedsMedia = false;       // the checkbox's state
  };

  struct SaveLocation {
    QString title;
    QString message;
    QString prompt;
    QString folder;  // the first folder shown
    QString name;    // the first file name
    QString fileExtension;  // empty: no restriction
  };

  virtual ~SessionPrompter() = default;

  // The chosen button's index; none when the alert was closed another way.
  virtual std::optional<int> alert(const Alert& alert) = 0;
  // None for "取消" or a closed alert.
  virtual std::optional<FormatAnswer> chooseExportFormat(const FormatChoice& choice) = 0;
  // The chosen path; none when not confirmed.
  virtual std::optional<QString> chooseSaveLocation(const SaveLocation& location) = 0;
};

}  // namespace vorlane
