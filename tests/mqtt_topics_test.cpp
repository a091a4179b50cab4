// What the bridge reads from outside: the broker's address and the messages on set topics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mqtt/broker_url.h"
#include "mqtt/discovery.h"
#include "mqtt/topics.h"

namespace ax7::mqtt {
namespace {

TEST(BrokerUrl, TakesHostPortAndUserButNeverAPassword) {
  using P = UrlProblem;
  struct Case {
    std::string text;
    bool ok;
    bool tls;
    std::string host, user;
    int port;
    std::string error;  // a part of the reason
    P problem;
  };
  const std::vector<Case> cases = {
      {"mqtt://broker.lan", true, false, "broker.lan", "", 1883, "", P::None},
      {"mqtts://broker.lan", true, true, "broker.lan", "", 8883, "", P::None},
      {"mqtt://ha@10.0.0.2:1884/", true, false, "10.0.0.2", "ha", 1884, "", P::None},
      {"mqtt://[::1]:1999", true, false, "::1", "", 1999, "", P::None},
      {"mqtt://ha:secret@broker", false, false, "", "", 0, "AX7_MQTT_PASSWORD", P::Password},
      // Also when something else is wrong too: no reason may repeat the password.
      {"mqtt://ha:secret@broker/x", false, false, "", "", 0, "AX7_MQTT_PASSWORD", P::Password},
      {"mqtt://ha:secret@broker:99999", false, false, "", "", 0, "AX7_MQTT_PASSWORD", P::Password},
      {"http://broker", false, false, "", "", 0, "mqtt://", P::Scheme},
      {"MQTT://broker", false, false, "", "", 0, "mqtt://", P::Scheme},
      {"mqtt://", false, false, "", "", 0, "no host", P::Other},
      {"mqtt://broker:0", false, false, "", "", 0, "1..65535", P::Other},
      {"mqtt://broker:70000", false, false, "", "", 0, "1..65535", P::Other},
      {"mqtt://broker:", false, false, "", "", 0, "no port", P::Other},
      {"mqtt://broker/topic", false, false, "", "", 0, "no path", P::Other},
      {"mqtt://broker:1/a@b", false, false, "", "", 0, "no path", P::Other},
      {"mqtt://[::1", false, false, "", "", 0, "']'", P::Other},
      {"mqtt://@broker", false, false, "", "", 0, "empty user", P::Other},
      // A reason is one line, whatever was typed.
      {"mqtt://broker:1\n2", false, false, "", "", 0, "control character", P::Other},
      {"mqtt://bro ker", false, false, "", "", 0, "a space", P::Other},
      {"mqtt://[[]", false, false, "", "", 0, "out of place", P::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BrokerUrl url;
    std::string error;
    P problem = P::None;
    ASSERT_EQ(ParseBrokerUrl(c.text, &url, &error, &problem), c.ok) << error;
    EXPECT_EQ(problem, c.problem);
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find("secret"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(url.tls, c.tls);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.port, c.port);
    EXPECT_TRUE(url.password.empty());
  }
}

TEST(SetTopics, OnlyThisBoxsWellFormedCommandsGetThrough) {
  const BoxTopics topics("home/ax7", BoxId("SN/1+#"));
  ASSERT_EQ(topics.base, "home/ax7/SN_1__");
  using K = Command::Kind;
  struct Case {
    std::string topic, payload;
    bool retained;
    K kind;
    std::string detail;  // the value, the mode, or a part of the error
  };
  const std::string set = "home/ax7/SN_1__/set/";
  const std::vector<Case> cases = {
      {set + "music.volume", "42", false, K::Values, "42"},
      {set + "music.volume", " 42\n", false, K::Values, "42"},
      {set + "out1.mute", "on", false, K::Values, "on"},
      {set + "mode", "M3", false, K::Mode, "3"},
      {set + "mode", "2", false, K::Mode, "2"},
      {set + "mode", "M0", false, K::Refused, "M1..M4"},
      {set + "music.volume", "loud", false, K::Refused, "takes a number"},
      {set + "music.volume", "100", false, K::Refused, "music.volume=100"},
      {set + "music.volume", "", false, K::Refused, "empty payload"},
      {set + "music.volume", std::string(kMaxCommandBytes + 1, '1'), false, K::Refused, "bytes"},
      {set + "music.volume", "42", true, K::Refused, "retained"},
      {set + "nope", "1", false, K::Refused, "nope"},
      {set + "music.volume/x", "1", false, K::Other, ""},
      {set, "1", false, K::Other, ""},
      {"home/ax7/OTHER/set/music.volume", "1", false, K::Other, ""},
      {"home/ax7/SN_1__/state/music.volume", "1", false, K::Other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic + " " + c.payload.substr(0, 10));
    const Command got = ParseCommand(topics, c.topic, c.payload, c.retained);
    ASSERT_EQ(got.kind, c.kind) << got.error;
    if (c.kind == K::Values) {
      ASSERT_EQ(got.values.size(), 1u);
      EXPECT_EQ(std::get<std::string>(got.values[0].second), c.detail);
    } else if (c.kind == K::Mode) {
      EXPECT_EQ(std::to_string(got.mode), c.detail);
    } else if (c.kind == K::Refused) {
      EXPECT_NE(got.error.find(c.detail), std::string::npos) << got.error;
      EXPECT_NE(got.error.find("nothing changed"), std::string::npos);
    }
  }
}

TEST(TopicPrefix, RefusesWildcardsAndEmptyLevels) {
  std::string why;
  EXPECT_TRUE(CheckTopicPrefix("ax7", &why));
  EXPECT_TRUE(CheckTopicPrefix("venue/floor2", &why));
  for (const char* bad : {"", "a/+", "#", "/ax7", "ax7/", "a//b"}) {
    EXPECT_FALSE(CheckTopicPrefix(bad, &why)) << bad;
  }
}

TEST(Discovery, EveryExposedValueIsANameOfTheTable) {
  for (const Entity& e : Entities()) {
    if (e.kind == EntityKind::Sensor || e.name == kModeTopicName) continue;
    EXPECT_NE(FindParamName(e.name), nullptr) << e.name;
  }
  const auto configs = DiscoveryConfigs("homeassistant", BoxTopics("ax7", "S1"), "S1", {}, false);
  EXPECT_EQ(configs.size(), Entities().size());
}

TEST(Status, WirelessBarsBecomePercentages) {
  const server::Json status = server::Json::parse(
      R"({"wireless": [{"rf_bars": "■■■____", "battery_bars": "■■■■■"},
                       {"rf_bars": "_________", "battery_bars": null}]})");
  const server::Json doc = StatusDocument(status);
  EXPECT_EQ(doc["wireless"][0]["rf_percent"], 60);
  EXPECT_EQ(doc["wireless"][0]["battery_percent"], 100);
  EXPECT_EQ(doc["wireless"][1]["rf_percent"], 0);
  EXPECT_TRUE(doc["wireless"][1]["battery_percent"].is_null());
}

}  // namespace
}  // namespace ax7::mqtt
