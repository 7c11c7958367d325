#pragma once

// The characters of a stretch of spoken Mandarin, for benchmarks that need
// long recognised speech or scripts: callers cycle through them.

#include "platform/transform/characters.h"

#include <QString>
#include <QStringList>

namespace vorlane::bench {

inline const QStringList& speechCharacters() {
  static const QStringList chars = graphemeClusters(QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手自动驾驶汽车"
      "还有实时翻译其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法我们需要面对现实技术进步的同时"
      "隐私保护的问题也越来越突出接下来我会用三个例子说明这个问题希望大家看完之后能有自己的判断按照计划我们去年"
      "一共完成了两部作品的改编"));
  return chars;
}

}  // namespace vorlane::bench
