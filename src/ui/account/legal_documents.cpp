/*
 * Puts together the two legal texts from a title, a version line, a fixed body with the operator's
 * name filled in, and a closing sentence that depends on whether a public page exists. The version
 * comes from the account client's constants, so the text and those constants cannot drift apart.
 * Sheets other than privacy are treated as the agreement, for the text and the page address alike.
 */
#include "ui/account/legal_documents.h"

#include "service/account_client.h"

namespace vorlane {

namespace {

// `what` is the noun that follows "本": with "协议" and no page the result is "本协议以应用内置文本为准。", with a
// page the sentence ends in its address.
QString closingAddress(const std::optional<QUrl>& page, const QString& what) {
  if (!page) return QStringLiteral("本") + what + QStringLiteral("以应用内置文本为准。");
  return QStringLiteral("本") + what + QStringLiteral("的公开版本见：") + page->toString() + QStringLiteral("。");
}

QString userAgreement() {
  const QString op = legalOperatorName();
  // arg() binds tighter than +, so it fills %1 in the body literal alone. Keep it there: applied
  // to the whole text, it could also replace a percent sequence in the page's address.
  return QStringLiteral("Vorlane 用户协议\n") + QStringLiteral("版本：") + QString::fromLatin1(AccountClient::termsVersion) +
         QStringLiteral(
             "\n\n"
             "欢迎使用 Vorlane。本协议是您与 %1（以下简称“我们”）之间关于使用 Vorlane 及相关服务的约定，请在使用前仔细阅读。\n\n"
             "一、服务内容\n"
             "1. Vorlane 提供语音识别、逐字稿对齐、字幕校对、翻译、字幕样式预览、SRT 与 FCPXML 等格式导出，以及账号服务。\n"
             "2. 识别与模型的效果会因版本、电脑性能和媒体质量而不同，我们不保证每一次识别都准确无误。\n\n"
             "二、账号安全\n"
             "1. 请使用您本人能够控制的邮箱注册，并妥善保管密码。\n"
             "2. 不得出租、出借或转让账号，不得通过批量注册、自动化请求等方式绕过安全限制。\n\n"
             "三、内容责任\n"
             "1. 您应当有权处理所导入的媒体、逐字稿和字幕，不得制作或传播违法、侵权的内容。\n"
             "2. 自动识别、翻译和校对结果可能存在错误，发布前应由人工审核。\n\n"
             "四、可用性与更新\n"
             "1. 翻译、语义校验、模型下载和软件更新需要联网。\n"
             "2. 我们努力保持服务可用，但不承诺服务永不中断；出于安全或兼容性的需要，可能要求您升级到新版本。\n\n"
             "五、责任限制\n"
             "在法律允许的范围内，对于未经人工审核的字幕错误、用户内容造成的侵权、第三方平台的兼容性变化以及不可抗力造成的损失，我们不承担责任。\n\n"
             "六、联系我们\n"
             "对服务或本协议有任何疑问，请通过应用内的“反馈问题”表单联系我们。")
             .arg(op) +
         closingAddress(termsPageURL(), QStringLiteral("协议"));
}

QString privacyPolicy() {
  const QString op = legalOperatorName();
  // Built in the same order as the agreement, with its own version constant, so either document
  // can move to a new version alone.
  return QStringLiteral("Vorlane 隐私政策\n") + QStringLiteral("版本：") +
         QString::fromLatin1(AccountClient::privacyVersion) +
         QStringLiteral(
             "\n\n"
             "欢迎使用 Vorlane。本政策说明 %1（以下简称“我们”）在您使用 Vorlane 及相关服务时如何处理您的个人信息，请在使用前仔细阅读。\n\n"
             "一、我们处理的信息\n"
             "1. 账号信息：您注册、登录或找回密码时提供的邮箱地址，以及账号状态和会话信息。\n"
             "2. 设备与日志信息：为保障账号安全、排查问题和提供更新，我们会处理 IP 地址、应用版本、操作系统版本、芯片架构、请求标识、访问时间和必要的运行日志。\n"
             "3. 用户反馈：您提交的问题描述、联系方式，以及您选择附带的基础诊断信息。\n"
             "4. 识别词库：您添加或确认字幕时收集的人名、作品、品牌和术语，随账号保存在服务端，用于在您的设备之间同步，您可以随时在词库中删除。\n\n"
             "二、设备处理与外部服务\n"
             "语音识别、画面文字识别、字幕预览、时间轴编辑和导出通常在您的电脑上完成。无逐字稿识别默认包含语义与专名校验，识别出的字幕文字会发送到服务端及提供该能力的服务商；生成双语字幕时，字幕文字会发送到翻译服务。源音视频的基础识别留在您的电脑上，校验和翻译都不需要上传音视频。\n\n"
             "三、系统权限\n"
             "我们只访问您选择的文档和导出文件夹。权限遵循系统的提示和设置，关闭某项权限可能使相应功能无法使用。\n\n"
             "四、信息的委托处理、共享与披露\n"
             "1. 为发送验证邮件、软件下载、模型分发、语义校验、翻译和基础设施运行，我们会委托云服务、邮件服务和模型服务等提供商处理必要的信息。\n"
             "2. 我们不会向无关第三方出售您的个人信息，但法律法规、监管要求、安全需要或经您同意的情形除外。\n"
             "3. 如发生合并、收购或资产转让，新的持有方将继续受本政策约束。\n\n"
             "五、信息保存与安全\n"
             "我们仅在实现上述目的、履行合同、保障安全和处理争议合理需要的期限内（或法律要求的期限内）保存信息，期满后删除或匿名化处理。我们采取相称的安全措施，并按要求处置安全事件。\n\n"
             "六、您的权利\n"
             "您可以通过应用内的反馈表单申请查阅、复制、更正、补充或删除信息，撤回同意或注销账号。我们可能需要先核验您的身份。撤回同意不影响此前基于同意已进行的处理。\n\n"
             "七、未成年人保护\n"
             "本产品面向具有完全民事行为能力的用户。未成年人应在监护人的指导和同意下使用；监护人可以要求我们处理未成年人不当提交的信息。\n\n"
             "八、政策更新\n"
             "我们可能更新本政策。重大变更会通过应用内提示、网页或其他合理方式告知，更新后的政策自其载明的生效日期起适用。\n\n"
             "九、联系我们\n"
             "如有疑问、意见或请求，请通过应用内的“反馈问题”表单联系我们。")
             .arg(op) +
         closingAddress(privacyPageURL(), QStringLiteral("政策"));
}

}  // namespace

// QStringLiteral works at compile time, so the setting must be defined as a quoted string literal,
// not as a runtime value.
QString legalOperatorName() { return QStringLiteral(VORLANE_LEGAL_OPERATOR); }

// Help and feedback have no document of their own and would get the agreement here.
QString legalDocumentText(SupportSheet sheet) { return sheet == SupportSheet::privacy ? privacyPolicy() : userAgreement(); }

std::optional<QUrl> legalDocumentPageURL(SupportSheet sheet) {
  // Uses the same split as legalDocumentText, so the page belongs to the text shown.
  // AccountGateView handles help before it calls this.
  return sheet == SupportSheet::privacy ? privacyPageURL() : termsPageURL();
}

}  // namespace vorlane
