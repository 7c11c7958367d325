/*
 * Checks how update offers are asked for, read and judged. The check tests script a reply in
 * FakeService, call Updater::check and look at the recorded request, the parsed offer or the
 * error; the offer tests call parseUpdateInfo, isAllowedDownloadURL and the version functions
 * directly. offer() supplies a valid reply for tests to alter, and failure() turns a thrown error
 * into a short text for comparison. A reply must be scripted before the call that uses it.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "service/account_client.h"
#include "service_test_support.h"

#include <QSysInfo>

#include <gnu/libc-version.h>

#include <cstdint>
#include <limits>

namespace vorlane {
namespace {

using json = nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;
using Updater::UpdateInfo;
using Updater::UpdaterError;

// The capitals in the hash let a parsed offer show that it is stored in lower case. The size is 50
// * 1024 * 1024.
json offer() {
  return {{"updateAvailable", true},
          {"version", "1.4.0"},
          {"build", 140},
          {"downloadURL", "https://downloads.example.com/vorlane-140.zip"},
          {"sha256", "ABCDEF0123"},
          {"sizeBytes", 52428800}};
}

// Gives "updater.badResponse", "client.http.426" or, for success, an empty string. Handlers are
// tried in order, so the one for Error stays last; UpdaterError, being an Error, would otherwise
// be caught there and lose its prefix.
template <typename F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const UpdaterError& e) {
    return "updater." + e.caseName();
  } catch (const AccountClient::ClientError& e) {
    return "client." + e.caseName() + "." + std::to_string(e.status());
  } catch (const Error& e) {
    return e.kind() + "." + e.caseName();
  }
  return "";
}

class UpdaterCheckTest : public test::FakeServiceTest {
 protected:
  std::optional<UpdateInfo> check() { return Updater::check(QStringLiteral("stable"), client_); }
};

TEST_F(UpdaterCheckTest, RequestBodyAndCurrentBuild) {
  // The build is text in the dictionary but goes out as the number 137.
  const InfoDictionary::ScopedOverride build({{"CFBundleVersion", "137"}, {"CFBundleShortVersionString", "1.3.7"}});
  service_.script("/v1/app/update-check", Reply::json(200, {{"updateAvailable", false}}));
  EXPECT_EQ(check(), std::nullopt);
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // Comparing the whole body means an added key fails as well as a missing one.
  EXPECT_EQ(requests[0].json(), (json{{"platform", "linux"},
                                      {"channel", "stable"},
                                      {"build", 137},
                                      {"version", "1.3.7"},
                                      {"osVersion", QSysInfo::prettyProductName().toStdString()}}));
  EXPECT_FALSE(requests[0].header("Authorization"));
  EXPECT_FALSE(requests[0].header("X-Request-ID"));
}

TEST_F(UpdaterCheckTest, Replies) {
  struct Row {
    const char* name;
    json reply;
    std::string error;  // empty: success
  };
  json noNotes = offer();
  json unavailableWithOffer = offer();
  unavailableWithOffer["updateAvailable"] = false;
  json stringBuild = offer();
  stringBuild["build"] = "12";
  json fraction = offer();
  // The fraction is cut off, not rounded: 140.9 must come out as 140.
  fraction["build"] = 140.9;
  // Unsigned values beyond the signed range, which would wrap to negatives.
  json hugeBuild = offer();
  hugeBuild["build"] = std::numeric_limits<std::uint64_t>::max();
  json hugeSize = offer();
  hugeSize["sizeBytes"] = std::numeric_limits<std::uint64_t>::max();
  json justBeyondSize = offer();
  // One more than the largest signed 64-bit value, 9223372036854775807. The cast comes first
  // because shifting a 32-bit 1 by 63 is undefined.
  justBeyondSize["sizeBytes"] = std::uint64_t(1) << 63;
  const std::vector<Row> rows{
      {"false alone", {{"updateAvailable", false}}, ""},
      {"false with an offer", unavailableWithOffer, ""},
      {"true as text", {{"updateAvailable", "true"}}, "updater.badResponse"},
      {"true as 1", {{"updateAvailable", 1}}, "updater.badResponse"},
      {"no key", {{"version", "1.4.0"}}, "updater.badResponse"},
      {"empty object", json::object(), "updater.badResponse"},
      {"build as text", stringBuild, "updater.badResponse"},
      {"offer", noNotes, ""},
      {"fractional build", fraction, ""},
      {"build 2^64 - 1", hugeBuild, "updater.badResponse"},
      {"size 2^64 - 1", hugeSize, "updater.badResponse"},
      {"size 2^63", justBeyondSize, "updater.badResponse"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service_.script("/v1/app/update-check", Reply::json(200, row.reply));
    std::optional<UpdateInfo> info;
    EXPECT_EQ(failure([&] { info = check(); }), row.error);
    if (!row.error.empty()) continue;
    if (!row.reply["updateAvailable"].get<bool>()) {
      EXPECT_FALSE(info);
      continue;
    }
    ASSERT_TRUE(info);
    // Keys the offer lacks take their defaults: not mandatory, minimum system "0" and no notes.
    EXPECT_EQ(*info, (UpdateInfo{"1.4.0", 140, false, "0", QUrl("https://downloads.example.com/vorlane-140.zip"),
                                 "abcdef0123", 52428800, ""}));
  }
}

TEST_F(UpdaterCheckTest, ServiceErrorsReachTheCaller) {
  service_.script("/v1/app/update-check", Reply::json(426, {{"error", "请升级到最新版本"}}));
  EXPECT_EQ(failure([&] { check(); }), "client.http.426");
  // A body that is not JSON fails in the client, with status 0; JSON of the wrong shape is the
  // updater's badResponse instead.
  service_.script("/v1/app/update-check", Reply::raw(200, "not json"));
  EXPECT_EQ(failure([&] { check(); }), "client.badResponse.0");
}

TEST(UpdaterOfferTest, OptionalKeysAndUpgrade) {
  json full = offer();
  full["mandatory"] = true;
  full["minimumSystemVersion"] = "2.31";
  full["releaseNotes"] = "修复若干问题";
  full["extra"] = 5;
  const UpdateInfo info = Updater::parseUpdateInfo(full);
  EXPECT_TRUE(info.mandatory);
  EXPECT_EQ(info.minimumSystemVersion, "2.31");
  EXPECT_EQ(info.releaseNotes, QStringLiteral("修复若干问题"));

  json odd = offer();
  // Optional keys of the wrong type fall back to their defaults, whereas a build of the wrong type
  // refuses the whole offer.
  odd["mandatory"] = "yes";
  odd["minimumSystemVersion"] = 13;
  odd["releaseNotes"] = json::array();
  const UpdateInfo defaults = Updater::parseUpdateInfo(odd);
  EXPECT_FALSE(defaults.mandatory);
  EXPECT_EQ(defaults.minimumSystemVersion, "0");
  EXPECT_EQ(defaults.releaseNotes, "");

  EXPECT_EQ(defaults.requiringUpgrade().mandatory, true);
  UpdateInfo upgraded = defaults.requiringUpgrade();
  // Resetting the one flag must give back the original, so requiringUpgrade changes nothing else
  // and leaves the offer it is called on alone.
  upgraded.mandatory = false;
  EXPECT_EQ(upgraded, defaults);
  EXPECT_EQ(info.requiringUpgrade(), info);

  for (const char* key : {"version", "build", "downloadURL", "sha256", "sizeBytes"}) {
    json missing = offer();
    missing.erase(key);
    EXPECT_EQ(failure([&] { Updater::parseUpdateInfo(missing); }), "updater.badResponse") << key;
  }
  json bigSize = offer();
  // Far above the signed 64-bit range of about 9.2e18; converting such a double to an integer is
  // undefined, so the range has to be tested first.
  bigSize["sizeBytes"] = 1e30;
  EXPECT_EQ(failure([&] { Updater::parseUpdateInfo(bigSize); }), "updater.badResponse");
}

TEST(UpdaterOfferTest, ErrorMessages) {
  EXPECT_EQ(UpdaterError::downloadFailed("网络中断").message(), QStringLiteral("下载更新失败：网络中断"));
  EXPECT_EQ(UpdaterError::installFailed("x").message(), QStringLiteral("安装更新失败：x"));
  EXPECT_EQ(UpdaterError::badResponse().message(), QStringLiteral("更新服务响应格式异常"));
  EXPECT_EQ(UpdaterError::checksumMismatch().message(), QStringLiteral("安装包校验失败，已放弃本次更新"));
  EXPECT_EQ(UpdaterError::notInApplications().message(), QStringLiteral("请先把 App 移动到「应用程序」文件夹后再更新"));
}

TEST(UpdaterOfferTest, DownloadAddressRule) {
  struct Row {
    const char* url;
    const char* e2e;  // VORL_UPDATE_E2E, nullptr: unset
    const char* environment;  // VorlaneEnvironment, nullptr: not set
    bool allowed;
  };
  const std::vector<Row> rows{
      {"https://downloads.example.com/a.zip", nullptr, nullptr, true},
      {"HTTPS://downloads.example.com/a.zip", nullptr, nullptr, true},
      {"http://127.0.0.1:8123/a.zip", "1", "dev", true},
      {"http://localhost:9/a.zip", "1", "test", true},
      {"HTTP://LOCALHOST/a.zip", "1", "test", true},
      {"http://127.0.0.1:8123/a.zip", "1", nullptr, false},
      {"http://127.0.0.1:8123/a.zip", "1", "release", false},
      {"http://127.0.0.1:8123/a.zip", "true", "dev", false},
      {"http://127.0.0.1:8123/a.zip", nullptr, "dev", false},
      {"http://downloads.example.com/a.zip", "1", "dev", false},
      {"http://127.0.0.1.example.com/a.zip", "1", "dev", false},
      {"ftp://127.0.0.1/a.zip", "1", "dev", false},
      {"127.0.0.1/a.zip", "1", "dev", false},
      {"http:///a.zip", "1", "dev", false},
  };
  for (const Row& row : rows) {
    // nullopt keeps a value from the surrounding shell out of the rows that need it unset.
    const test::ScopedEnvironment e2e("VORL_UPDATE_E2E",
                                      row.e2e ? std::optional<QByteArray>(row.e2e) : std::nullopt);
    InfoDictionary::Values values;
    if (row.environment) values["VorlaneEnvironment"] = row.environment;
    const InfoDictionary::ScopedOverride build(values);
    EXPECT_EQ(Updater::isAllowedDownloadURL(QUrl(row.url)), row.allowed)
        << row.url << " " << (row.e2e ? row.e2e : "-") << " " << (row.environment ? row.environment : "-");
    json address = offer();
    address["downloadURL"] = row.url;
    EXPECT_EQ(failure([&] { Updater::parseUpdateInfo(address); }), row.allowed ? "" : "updater.badResponse") << row.url;
  }
}

TEST(UpdaterOfferTest, VersionsAndSystemTest) {
  using V = std::vector<long long>;
  // Empty parts are dropped, and a part that is not wholly digits counts as 0, so "2a" gives 0 and
  // not 2.
  EXPECT_EQ(Updater::versionComponents("13..1"), (V{13, 1}));
  EXPECT_EQ(Updater::versionComponents("14.beta"), (V{14, 0}));
  EXPECT_EQ(Updater::versionComponents("2a.3"), (V{0, 3}));
  EXPECT_EQ(Updater::versionComponents(""), V{});
  struct Row {
    const char* minimum;
    V current;
    bool supported;
  };
  for (const Row& row : {Row{"13", {13, 0, 0}, true}, Row{"13.6.1", {13, 6, 0}, false},
                         Row{"14.beta", {14, 0, 0}, true}, Row{"14.beta", {13, 9, 9}, false}, Row{"", {0, 0, 0}, true},
                         Row{"12.7.6.1", {13, 0, 0}, true}, Row{"13..1", {13, 1, 0}, true},
                         Row{"13..1", {13, 0, 5}, false}}) {
    EXPECT_EQ(Updater::isSystemVersionSupported(row.minimum, row.current), row.supported) << row.minimum;
  }
  // This machine's C library.
  const QString glibc = QString::fromLatin1(gnu_get_libc_version());
  // With no version given, the running C library is the system that is measured.
  EXPECT_TRUE(Updater::isSystemVersionSupported(glibc));
  EXPECT_TRUE(Updater::isSystemVersionSupported("0"));
  EXPECT_TRUE(Updater::isSystemVersionSupported("2.17"));
  EXPECT_FALSE(Updater::isSystemVersionSupported("99.0"));
  EXPECT_FALSE(Updater::isSystemVersionSupported(glibc + QStringLiteral(".1")) &&
               Updater::versionComponents(glibc).size() >= 3);
}

}  // namespace
}  // namespace vorlane
