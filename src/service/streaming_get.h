#pragma once

// A GET whose body is handed over as it arrives, for downloads too large to
// hold: the reply's read buffer is capped, so memory holds a block or two
// however large the file is.

#include "core/cancellation_token.h"

#include <QNetworkRequest>

#include <functional>
#include <memory>

class QNetworkReply;

namespace vorlane {

struct StreamingGet {
  // Run on the calling thread. A handler stops the download by throwing: the
  // request is aborted and run() rethrows that exception.
  struct Handlers {
    // Once, when the reply's head (its status) has arrived.
    std::function<void(QNetworkReply&)> head;
    // Whenever body bytes wait in the reply, and once more at its end; only
    // after head.
    std::function<void(QNetworkReply&)> data;
  };

  // Sends the request and returns once the reply has ended; false when it
  // ended without an HTTP head. Blocks the calling (worker) thread. Throws a
  // handler's exception, CancellationError when the token is cancelled first,
  // or TransportError (after head has seen the status, so an HTTP failure is
  // the handler's to name).
  static bool run(const QNetworkRequest& request, const Handlers& handlers,
                  const std::shared_ptr<CancellationToken>& cancellation, qint64 readBufferSize);
};

}  // namespace vorlane
