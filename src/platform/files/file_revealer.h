#pragma once

// Shows files selected in the desktop's file manager: ShowItems of
// org.freedesktop.FileManager1 on the session bus with the files' URIs;
// without that service (or without a session bus), the folder of the first
// file opens through the desktop's URL opener.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace vorlane {

class FileRevealer {
 public:
  virtual ~FileRevealer() = default;
  // Absolute local paths; nothing for an empty list.
  virtual void reveal(const QStringList& files) = 0;

  // The desktop's file manager.
  static FileRevealer& system();
};

// The desktop's revealer, with its two ways out injectable.
class DesktopFileRevealer final : public FileRevealer {
 public:
  struct Channels {
    // ShowItems over D-Bus; false when the service did not take the call.
    std::function<bool(const QStringList& uris)> showItems;
    // The fallback: opens a folder's URL.
    std::function<void(const QUrl& folder)> openFolder;
  };

  // Empty channels mean the session bus and QDesktopServices.
  explicit DesktopFileRevealer(Channels channels = {});

  void reveal(const QStringList& files) override;

  // ShowItems on the session bus.
  static bool showItemsOnSessionBus(const QStringList& uris);

 private:
  Channels channels_;
};

}  // namespace vorlane
